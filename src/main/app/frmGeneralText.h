#pragma once
// A window with one text box, used as a progress report while messages are
// sent; it can close itself a given number of seconds after a moment.
#include <QDateTime>
#include <QWidget>

class QPlainTextEdit;

namespace platform {
class Timer;
}

class frmGeneralText : public QWidget
{
    Q_OBJECT
public:
    explicit frmGeneralText(QWidget *parent = nullptr);
    ~frmGeneralText() override;

    QPlainTextEdit *txt = nullptr;
    platform::Timer *tmrUnload = nullptr;

    // Closes the window once AutoCloseDelay seconds have passed since it was
    // set to True (setting it True restarts the clock).
    bool AutoClose() const { return m_autoClose; }
    void setAutoClose(bool on);
    qint32 AutoCloseDelay() const { return m_autoCloseDelay; }
    void setAutoCloseDelay(qint32 seconds) { m_autoCloseDelay = seconds; }
    QDateTime OpenedAt() const { return m_openedAt; }

    // The communication report: the one that is open, or a new one owned by
    // owner (not shown yet).
    static frmGeneralText *communicationReport(QWidget *owner);
    // Adds text at the end of what the window shows.
    void append(const QString &text);

    void tmrUnload_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();

    bool m_autoClose = false;
    qint32 m_autoCloseDelay = 120;
    QDateTime m_openedAt;
};
