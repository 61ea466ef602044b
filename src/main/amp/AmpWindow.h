#pragma once
// What the R and the V/W amplifier windows share: the device id of the
// stored position (AmplifierId), the deferred copy of the window's state into
// the network control's record 1000 ms after the last operator command
// (followed by one status request), the level meters asked for only while
// they are visible and the window is not minimized, the idle close after a
// minute without cursor movement, and the steps of closing.
//
// A window registers in the open windows under its class name ("frmAmp_R",
// "frmAmplifier") and is deleted when it closes.
#include "AmpInterf.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class ocxTeranox;

namespace platform {
class Timer;
}

class AmpWindow : public QWidget, public AmpInterf
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
public:
    ~AmpWindow() override;

    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 id) { m_amplifierId = id; }

    // The deferred copy: armed (again) by every command; fires once.
    platform::Timer *tmrCheckStatus = nullptr;
    // What the window showed when the timer was started: the state of an
    // amplifier heard on line (its record read), or of the off-line record.
    // The timer writes the shown state only into the same kind of record.
    enum class Shown { Unheard, Heard, OffLine };
    Shown m_shownWhenStarted = Shown::Unheard;
    Shown shownNow() const;
    // The idle close, every 60000 ms.
    platform::Timer *tmrUnloadMe = nullptr;

    void RestartCheckStatus();
    void tmrCheckStatus_Timer();
    void tmrUnloadMe_Timer();

    // Where the idle close reads the cursor (screen coordinates); tests replace it.
    static std::function<QPoint()> &cursorPosition();

protected:
    AmpWindow(const QString &className, const QString &designCaption);

    // The hosted monitor control fills the window.
    void setMonitor(QWidget *monitor);
    virtual bool monitorShowsLevels() const = 0;
    virtual bool monitorAutoClose() const = 0;
    // Closing steps of one window kind after the level meters are released.
    virtual void closing(qint16) {}

    ocxTeranox *control() const;
    // The window's device id, read from the hosted control.
    qint16 id() const { return AmpInterf_IdDevice(); }

    // The power toggle of both windows: the command, the new state shown at
    // once whatever the outcome, the meters zeroed when now off, the restart.
    void powerToggle();
    // Turns the level polling on or off by visibility (the resize rule).
    void Form_Resize();

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    qint16 m_amplifierId = 0;
    bool m_loaded = false;
    QPoint m_lastCursor{0, 0};
    QPointer<QWidget> m_monitor;
};
