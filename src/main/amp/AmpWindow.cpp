/*
 * Runs the behaviour common to the amplifier windows, between the operator, the hosted monitor and
 * the network control. A power toggle goes out at once, then RestartCheckStatus starts a one
 * second countdown whose end copies the shown volumes, mutes and power into the control's record
 * and asks for a status. Show, resize and window state events meet in Form_Resize, which opens or
 * closes the device for level polling. The control may be absent, so its pointer is tested before
 * use.
 */
#include "AmpWindow.h"

#include "AmpHost.h"
#include "OpenWindows.h"
#include "public/Public.h"
#include "Timer.h"
#include "ocxTeranox.h"

#include <QCloseEvent>
#include <QCursor>
#include <QVBoxLayout>

AmpWindow::AmpWindow(const QString &className, const QString &designCaption)
    : QWidget(ampwindows::host().mainWindow, Qt::Window)
{
    setObjectName(className);
    setWindowTitle(designCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    tmrCheckStatus = new platform::Timer(this);
    tmrCheckStatus->setInterval(1000);
    connect(tmrCheckStatus, &platform::Timer::timeout, this, &AmpWindow::tmrCheckStatus_Timer);
    tmrUnloadMe = new platform::Timer(this);
    tmrUnloadMe->setInterval(60000);
    tmrUnloadMe->setEnabled(true);
    connect(tmrUnloadMe, &platform::Timer::timeout, this, &AmpWindow::tmrUnloadMe_Timer);
    platform::OpenWindows::add(this);
}

AmpWindow::~AmpWindow()
{
    platform::OpenWindows::remove(this);
}

std::function<QPoint()> &AmpWindow::cursorPosition()
{
    static std::function<QPoint()> position = [] { return QCursor::pos(); };
    return position;
}

void AmpWindow::setMonitor(QWidget *monitor)
{
    // The monitor needs its final size before this call, because the window is fixed to it here.
    m_monitor = monitor;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(monitor);
    setFixedSize(monitor->size());
}

ocxTeranox *AmpWindow::control() const
{
    return ampwindows::host().control;
}

AmpWindow::Shown AmpWindow::shownNow() const
{
    ocxTeranox *c = control();
    if (!c)
        return Shown::Unheard;
    if (!c->OnLine())
        return Shown::OffLine;
    Amplifiers record;
    c->ReadStatus(id(), record);
    return record.intIdDevice == id() && record.blnInitialized ? Shown::Heard : Shown::Unheard;
}

void AmpWindow::RestartCheckStatus()
{
    if (ocxTeranox *c = control())
        c->setTimerEnable(false);
    m_shownWhenStarted = shownNow();
    // Off and on again restarts the full interval: with commands at 0 and 600 ms the copy runs at
    // about 1600 ms.
    tmrCheckStatus->setEnabled(false);
    tmrCheckStatus->setEnabled(true);
}

void AmpWindow::tmrCheckStatus_Timer()
{
    tmrCheckStatus->setEnabled(false);
    ocxTeranox *c = control();
    if (!c)
        return;
    const qint16 device = id();
    // What the window shows of an amplifier not heard yet is no state of it
    // (its commands are given as it answers, and its first status fills the
    // record), nor is what it showed before the record was read.
    const Shown shown = shownNow();
    if (shown != Shown::Unheard && shown == m_shownWhenStarted) {
        // The control counts channels from 1 and the monitor from 0, so channel 1 takes the
        // monitor's volume 0.
        for (qint16 ch = 1; ch <= 4; ++ch)
            c->setVolumeArr(device, ch, AmpInterf_Volume(static_cast<qint16>(ch - 1)));
        for (qint16 ch = 1; ch <= 4; ++ch)
            c->setMuteArr(device, ch, AmpInterf_Mute(static_cast<qint16>(ch - 1)));
        c->setOnOffArr(device, AmpInterf_PowerOn());
    }
    c->GetStatus(device);
}

void AmpWindow::tmrUnloadMe_Timer()
{
    const QPoint now = cursorPosition()();
    // Closing needs two ticks in a row with the same position: a pointer that stops after 10 s is
    // stored at 60 s and closes the window at 120 s.
    if (now == m_lastCursor) {
        if (monitorAutoClose())
            close();
        return;
    }
    m_lastCursor = now;
}

void AmpWindow::powerToggle()
{
    const QPointer<AmpWindow> self(this);
    if (ocxTeranox *c = control())
        c->SetOnOff(id(), !AmpInterf_PowerOn());
    // If the window was destroyed during the command, no member may be touched any more.
    if (!self)
        return;
    AmpInterf_PowerOn(!AmpInterf_PowerOn());
    if (!AmpInterf_PowerOn()) {
        for (qint16 ch = 0; ch <= 3; ++ch) {
            AmpInterf_LevmonGroup1(ch, 0);
            AmpInterf_LevmonGroup2(ch, 0);
        }
    }
    RestartCheckStatus();
}

void AmpWindow::Form_Resize()
{
    ocxTeranox *c = control();
    const qint16 device = id();
    if (!c || device <= 0)
        return;
    if (monitorShowsLevels() && !isMinimized())
        c->OpenDevice(device);
    else
        c->CloseDevice(device);
}

void AmpWindow::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        PlaceForm(this, m_amplifierId, 0);
    }
    QWidget::showEvent(event);
    Form_Resize();
}

void AmpWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        Form_Resize();
}

void AmpWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void AmpWindow::closeEvent(QCloseEvent *event)
{
    const qint16 device = id();
    if (ocxTeranox *c = control())
        c->CloseDevice(device);
    closing(device);
    SaveFormPosition(this, device, 0);
    // WA_DeleteOnClose destroys the widget later, so it leaves the list now, before the destructor
    // removes it again.
    platform::OpenWindows::remove(this);
    event->accept();
}
