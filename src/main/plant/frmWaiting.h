#pragma once
// The wait window: a small topmost window with a message, a progress bar that
// fills again and again while a long operation lasts, and, when asked for, a
// Cancel button that abandons the network control's request in flight. It
// blocks nothing; whoever shows it closes it when the operation ends.
#include <QPointer>
#include <QWidget>

#include <memory>

class IProgressBar;
class QLabel;
class QProgressBar;
class QPushButton;
class ocxTeranox;

namespace platform {
class Timer;
}

class frmWaiting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int AutoTickMs = 500;

    // owner: the main window; control: the network control Cancel speaks to.
    frmWaiting(QWidget *owner, ocxTeranox *control);
    ~frmWaiting() override;

    // Whether Cancel is offered; set before the window is first shown.
    bool ShowDiscard() const { return m_showDiscard; }
    void setShowDiscard(bool on) { m_showDiscard = on; }
    // Cancel was pressed.
    bool Discarded() const { return m_discarded; }

    QLabel *lblCaption = nullptr;
    QProgressBar *prbAvanzamento = nullptr;
    QPushButton *cmdAnnulla = nullptr;
    platform::Timer *tmrAuto = nullptr;

    // The bar as the network control's whole-configuration writes drive it;
    // it does nothing once the window is gone.
    std::shared_ptr<IProgressBar> progressBar() const;

    // Shows the window with the caption, its bar running from 0 to 10 and
    // stepping by itself.
    void start(const QString &caption);
    // Stops the stepping and unloads the window.
    void unload();

    void cmdAnnulla_Click();
    void tmrAuto_Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();

    QPointer<ocxTeranox> m_control;
    bool m_showDiscard = false;
    bool m_discarded = false;
    bool m_loaded = false;
};
