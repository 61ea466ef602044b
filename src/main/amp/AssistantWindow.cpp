/*
 * Drives one technical assistant window from a timer that copies the network control's data into
 * the hosted panel. Each tick first settles whether the window closes or hands over to the other
 * series' window, then loads the general information once, and last either empties or refreshes
 * the readings. Commands and memory reads may let other events run, and the window deletes itself
 * on close, so methods hold a QPointer to the window and test it before they touch a member again.
 * A close request sets m_blnClosing and relies on the running timer to carry it out.
 */
#include "AssistantWindow.h"

#include "AmpHost.h"
#include "AmpInterf.h"
#include "AmpTest.h"
#include "Clock.h"
#include "OpenWindows.h"
#include "ProgramFolder.h"
#include "Timer.h"
#include "Ui.h"
#include "Wait.h"
#include "WindowPlacement.h"
#include "ocxTeranox.h"

#include <TechAssistantBase.h>

#include <QCloseEvent>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::Ui;

// The panel must not be null. It becomes a Qt child and is deleted with the window; its size fixes
// the window's size, which is why the layout has no margins.
AssistantWindow::AssistantWindow(const QString &className, const QString &designCaption, TechAssistantBase *panel)
    : QWidget(ampwindows::host().mainWindow, Qt::Window), m_panel(panel)
{
    setObjectName(className);
    setWindowTitle(designCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    panel->setParent(this);
    panel->setObjectName(QStringLiteral("VexaControlAssistant1"));
    // The service entry's password is a setting of this installation; the
    // factory password holds without it.
    panel->setServicePassword(
        tech::ServicePassword::fromSettings(platform::programFilePath(QStringLiteral("settings.ini"))));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    setFixedSize(panel->size());
    Timer1 = new platform::Timer(this);
    Timer1->setInterval(200);
    connect(Timer1, &platform::Timer::timeout, this, &AssistantWindow::Timer1_Timer);
    Timer1->setEnabled(true);
    platform::OpenWindows::add(this);
    connect(panel, &TechAssistantBase::OnOff, this, [this] { powerToggle(); });
    connect(panel, &TechAssistantBase::DownLoad, this, [this] { ShowGeneralInformation(true); });
    connect(panel, &TechAssistantBase::GeneralInformations, this,
            [this](qint16 id, const QString &text, const QString &snAmp, const QString &snCard) {
                const QPointer<AssistantWindow> self(this);
                ocxTeranox *c = control();
                // The window is tested last because it may go while SetInfomation runs. A refused
                // entry skips the new read as well.
                if (c && c->SetInfomation(id, text, snAmp, snCard) && self)
                    ShowGeneralInformation(true);
            });
}

AssistantWindow::~AssistantWindow()
{
    // closeEvent takes the window off the list too; this call covers a window destroyed without a
    // close.
    platform::OpenWindows::remove(this);
}

ocxTeranox *AssistantWindow::control() const
{
    return ampwindows::host().control;
}

qint16 AssistantWindow::idDevice() const
{
    return m_panel->IdDevice();
}

void AssistantWindow::setIdDevice(qint16 id)
{
    m_panel->setIdDevice(id);
}

void AssistantWindow::setReadOnly(bool readOnly)
{
    m_panel->setReadOnly(readOnly);
}

bool AssistantWindow::readOnly() const
{
    return m_panel->ReadOnly();
}

// Without a network control the caller gets a default-constructed record, not an error.
Amplifiers AssistantWindow::readStatus() const
{
    Amplifiers r;
    if (ocxTeranox *c = control())
        c->ReadStatus(idDevice(), r);
    return r;
}

// The timer is started again because ShowGeneralInformation may have stopped it; without a tick
// the close would not be carried out.
void AssistantWindow::ShutDown()
{
    m_blnClosing = true;
    Timer1->setEnabled(true);
    stopVirtualTemperature();
}

// An empty text still goes to the panel; ShowGeneralInformation takes an empty return as the end
// of the event list.
QString AssistantWindow::StampaEvento(qint16, const QString &strEvento)
{
    const QString text = eventText(strEvento);
    m_panel->AggiugiTesto(text);
    return text;
}

void AssistantWindow::CloseAssistant()
{
    bool any = false;
    for (QWidget *w : platform::OpenWindows::list()) {
        if (w->objectName().contains(QLatin1String("frmAssistant"))) {
            any = true;
            ShutDown();
        }
    }
    if (!any)
        return;
    platform::waitUntil(
        [] {
            for (QWidget *w : platform::OpenWindows::list()) {
                if (w->objectName().contains(QLatin1String("frmAssistant")))
                    return false;
            }
            return true;
        },
        -1);
}

// The limit is strict: after a refresh at 1000, a call at 1500 gives false, and one at 1600 gives
// true and moves the mark to 1600. With ticks 200 ms apart, about every third one refreshes.
bool AssistantWindow::sliderRefreshDue()
{
    const quint32 now = platform::clock().tickCount();
    if (platform::tickElapsed(m_lngLastSliderTick, now) <= 500)
        return false;
    m_lngLastSliderTick = now;
    return true;
}

void AssistantWindow::Timer1_Timer()
{
    const QPointer<AssistantWindow> self(this);
    try {
        tick();
        if (self)
            m_errorShown = false;
    } catch (const std::exception &e) {
        if (!self || m_errorShown)
            return;
        // Set before the box opens, so a failing tick that runs while the box is up does not open
        // a second one.
        m_errorShown = true;
        Ui::msgBox(QStringLiteral("An error occurred:Timer1_timer") + QString::fromLocal8Bit(e.what()),
                   MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
    }
}

void AssistantWindow::tick()
{
    // The timer stops first so that no further tick follows, and m_unloading makes closeEvent
    // accept this close instead of deferring it again.
    if (m_blnClosing) {
        Timer1->setEnabled(false);
        m_blnInfoShown = false;
        m_unloading = true;
        close();
        return;
    }
    const QPointer<AssistantWindow> self(this);
    ocxTeranox *c = control();
    if (!c)
        return;
    const qint16 id = idDevice();
    Amplifiers r = readStatus();
    // The new window takes over the id and the frame position. ShutDown only marks this window, so
    // the current tick goes on below and the next one closes it.
    if (AssistantWindow *other = otherSeriesWindow(r)) {
        other->setIdDevice(id);
        // The operator's rights go with the amplifier to the other window.
        other->setReadOnly(readOnly());
        platform::placement::placeFrameAt(other, platform::placement::framePosition(this));
        other->show();
        ShutDown();
    }
    // The flag is set before the read, so nothing that runs during the read starts it a second
    // time.
    if (!m_blnInfoShown && c->IsConnected(id)) {
        m_blnInfoShown = true;
        ShowGeneralInformation(false);
        if (!self)
            return;
    }
    // Fetched again because the read above may take a while and the host's control may have
    // changed meanwhile.
    c = control();
    if (!c)
        return;
    c->AsyncCmd(id, ProtocolCmd::ProtocolCmd_GetTechInformation, 0);
    r = readStatus();
    const bool connected = c->IsConnected(id);
    m_panel->setConnected(connected);
    // For an amplifier off line the log, test results, mains and readings are emptied, so no old
    // values stay on view.
    if (!connected) {
        m_panel->CancellaTesto();
        m_panel->ClearTest();
        m_panel->ClearMains();
        ClearReadings();
        return;
    }
    ShowTestResults(r);
    pushReadings(r);
}

// The poll rests while the log is rebuilt, so no timer tick writes in between. If the window goes,
// the method returns without touching the timer, which went with it. A failed read of the
// information leaves out its lines, but the events are still tried.
void AssistantWindow::ShowGeneralInformation(bool withEvents)
{
    const QPointer<AssistantWindow> self(this);
    Timer1->setEnabled(false);
    platform::BusyCursor busy;
    m_panel->CancellaTesto();
    const qint16 id = idDevice();
    QStringList lines;
    if (generalInformationLines(id, lines)) {
        if (!self)
            return;
        for (const QString &line : lines)
            m_panel->AggiugiTesto(line);
    }
    if (!self)
        return;
    if (withEvents) {
        QStringList events;
        // The last argument tells the reader that the window is gone, so it need not finish for
        // nobody.
        const bool read = AmpTest::ReadEventMemory(id, events, [self] { return self.isNull(); });
        if (!self)
            return;
        if (read && !events.isEmpty()) {
            m_panel->AggiugiTesto(QStringLiteral(" "));
            m_panel->AggiugiTesto(QStringLiteral("     FAULT EVENTS: "));
            for (const QString &e : events) {
                if (StampaEvento(id, e).isEmpty())
                    break;
            }
        }
    }
    Timer1->setEnabled(true);
}

std::optional<bool> AssistantWindow::toggleMute(qint16 panelChannel, qint16 amplifierChannel,
                                                const QList<qint16> &followers)
{
    const QPointer<AssistantWindow> self(this);
    // Taken once before the command, so amplifier, lamp and followers get the same state. With
    // lamp 0 off and followers 1 and 2, all three lamps end on.
    const bool v = !m_panel->getMute(panelChannel);
    if (ocxTeranox *c = control())
        c->SetMute(idDevice(), amplifierChannel, v);
    if (!self)
        return std::nullopt;
    m_panel->setMute(panelChannel, v);
    for (qint16 f : followers)
        m_panel->setMute(f, v);
    return v;
}

void AssistantWindow::powerToggle()
{
    // A second press is dropped until the first has finished, including the pause at the end.
    if (m_blnPowerBusy)
        return;
    const QPointer<AssistantWindow> self(this);
    m_blnPowerBusy = true;
    platform::BusyCursor busy;
    const quint32 start = platform::clock().tickCount();
    const qint16 id = idDevice();
    ocxTeranox *c = control();
    const bool accepted = c && c->SetOnOff(id, !m_panel->PowerOn());
    if (!self)
        return;
    if (accepted) {
        m_panel->setPowerOn(!m_panel->PowerOn());
        const bool on = m_panel->PowerOn();
        for (QWidget *w : platform::OpenWindows::list()) {
            AmpInterf *a = ampwindows::ampInterf(w);
            if (a && followsPower(w) && a->AmpInterf_IdDevice() == id)
                a->AmpInterf_PowerOn(on);
        }
    }
    // Makes the command last at least 500 ms: after 120 ms it waits another 380. The comparison
    // also keeps the unsigned subtraction from wrapping.
    const quint32 elapsed = platform::tickElapsed(start, platform::clock().tickCount());
    if (elapsed < 500)
        platform::waitMs(500 - elapsed);
    if (self)
        m_blnPowerBusy = false;
}

// While the timer runs, the close is refused and left to the next tick. With the timer stopped, it
// is accepted at once, because no tick would come to do it.
void AssistantWindow::closeEvent(QCloseEvent *event)
{
    if (!m_unloading && Timer1->enabled()) {
        m_blnClosing = true;
        event->ignore();
        return;
    }
    // Removed here and not only in the destructor, because the deletion comes later and the list
    // would show a closed window until then.
    platform::OpenWindows::remove(this);
    event->accept();
}
