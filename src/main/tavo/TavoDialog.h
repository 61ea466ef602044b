#pragma once
// What the program's one loudspeaker, pressure and advanced parameters
// dialogs share: the amplifier and channel they work on (the Qt properties
// that FindOpenForm reads), the channel's safe-mode button, the error label,
// and the load and unload of a dialog object that lives on between openings:
// loading registers it among the open windows and places it at its stored
// position for the amplifier and channel; closing stores the position and
// takes it off the list, keeping the object and its values.
#include <QDialog>
#include <QPointer>
#include <QRectF>

#include <functional>

class QLabel;
class QPushButton;
class ctlStatusButton;

namespace tavoeditors {

class TavoDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    ~TavoDialog() override;

    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }

    bool Confirmed() const { return m_confirmed; }
    void setConfirmed(bool v) { m_confirmed = v; }

    // Called by the main window once the amplifier accepted a safe-mode change.
    Q_INVOKABLE void ShowTavoSafeMode(bool value);

protected:
    TavoDialog(const QString &name, const QString &caption);

    // Runs the load step unless the dialog is loaded.
    void ensureLoaded();
    // The dialog's own part of its load step (after it was registered and placed).
    virtual void onLoad() {}

    // The channel's safe-mode button: a click asks for the other state.
    void addSafeButton(const QRectF &tw);
    void addErrorLabel(const QRectF &tw, Qt::Alignment align);
    QPushButton *addButton(const char *name, const QString &text, const QRectF &tw, std::function<void()> onClick);

    // Runs an Apply with the window disabled and the hourglass pointer; an
    // error is reported, and the window ends enabled with the normal pointer
    // however the Apply ends.
    void guardedApply(const std::function<void()> &body);
    // Ok: the Apply, then the dialog closes when it confirmed. Cancel: nothing
    // confirmed, the dialog closes.
    void applyAndClose(const std::function<void()> &apply);
    void cancel();
    // Asks the channel into safe mode before the dialog sends. A refusal is
    // reported and leaves nothing confirmed, so Ok does not close as if the
    // values had been applied. False when refused, or when the dialog was
    // closed and deleted during the wait (nothing of it may be touched then).
    bool safeModeForSend();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

    ctlStatusButton *m_btSafe = nullptr;
    QLabel *m_lblError = nullptr;
    bool m_confirmed = false;

private:
    void unload();

    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    bool m_loaded = false;
};

// The program's one dialog of a kind, made at first use.
template <typename T>
T *oneInstance()
{
    static QPointer<T> one;
    if (!one)
        one = new T();
    return one;
}

} // namespace tavoeditors
