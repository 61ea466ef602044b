// The network control's events: what an amplifier reported reaches the
// windows that show it. Every event's device id (and channel) is checked
// before anything is looked up by it; an event about an id no amplifier can
// have is logged and dropped.
#include "frmGroup.h"

#include "amp/AmpHost.h"
#include "amp/AmpWindows.h"
#include "app/Globals.h"
#include "tavo/TavoWindows.h"
#include "tavo/frmAmpTAVO.h"

#include "dsp/LimiterWindows.h"
#include "Clock.h"
#include "OpenWindows.h"
#include "Ui.h"
#include "monitoring/EventLog.h"
#include "dsp/frmDspEqualizerHost.h"

#include <GroupAdministrator.h>
#include <ocxTeranox.h>

#include <QTimer>

namespace {

constexpr qint16 kFirstDeviceId = 1;
constexpr qint16 kLastDeviceId = 99;
// The placeholder ids of configured amplifiers kept aside (a mismatch
// resolved by adding the connected one); their records report only status.
constexpr qint16 kFirstPlaceholderId = -101;
constexpr qint16 kLastPlaceholderId = -400;
// DSP channels of an R-series amplifier; 0 names the common settings.
constexpr qint16 kDspChannels = 2;

bool validDspChannel(qint16 channel, bool commonAllowed)
{
    return channel >= (commonAllowed ? 0 : 1) && channel <= kDspChannels;
}

} // namespace

bool frmGroup::ValidEventId(qint16 intIdDevice)
{
    return intIdDevice >= kFirstDeviceId && intIdDevice <= kLastDeviceId;
}

bool frmGroup::ValidStatusEventId(qint16 intIdDevice)
{
    return ValidEventId(intIdDevice) || (intIdDevice <= kFirstPlaceholderId && intIdDevice >= kLastPlaceholderId);
}

void frmGroup::logDroppedEvent(const char *event, qint16 intIdDevice, qint16 intChannel)
{
    if (ocxTeranox1)
        ocxTeranox1->AddLog(QStringLiteral("Event %1 dropped: device id %2, channel %3")
                                .arg(QLatin1String(event))
                                .arg(intIdDevice)
                                .arg(intChannel),
                            LogLevels::Errors);
}

void frmGroup::connectNetworkEvents()
{
    connectLogNotices();
    ocxTeranox *c = ocxTeranox1;
    // A connection whose handler runs only for a valid device id.
    const auto byId = [this](const char *name, auto handler, bool placeholders = false) {
        return [this, name, handler, placeholders](qint16 id, auto &&...rest) {
            if (!(placeholders ? ValidStatusEventId(id) : ValidEventId(id))) {
                logDroppedEvent(name, id);
                return;
            }
            handler(id, rest...);
        };
    };
    connect(c, &ocxTeranox::StatusChanged, this,
            byId("StatusChanged", [this](qint16 id, const Amplifiers &r) { ocxTeranox1_StatusChanged(id, r); }, true));
    // The amplifier windows keep their volumes and mutes for these.
    connect(c, &ocxTeranox::ReadOnlyStatusChanged, this,
            byId("ReadOnlyStatusChanged", [this](qint16 id, const Amplifiers &r) { UpdateAmpStatus(id, r, true); },
                 true));
    // The log is written whether or not a window shows the amplifier.
    connect(c, &ocxTeranox::NewEvent, this, byId("NewEvent", [this](qint16 id, const Amplifiers &r) {
                const QPointer<frmGroup> self(this);
                LogAmpEvents(r);
                for (const QPointer<QWidget> &w : ampwindows::AmpWindowsOf(id)) {
                    if (!self)
                        return;
                    if (w)
                        SetEvents(r, w);
                }
            }));
    connect(c, &ocxTeranox::DspStatusChanged, this,
            byId("DspStatusChanged", [this](qint16 id, const Amplifiers &r) { ocxTeranox1_DspStatusChanged(id, r); }));
    connect(c, &ocxTeranox::TAVOStatusChanged, this,
            byId("TAVOStatusChanged", [this](qint16 id, const Amplifiers &r) { ocxTeranox1_TAVOStatusChanged(id, r); }));
    connect(c, &ocxTeranox::TAVOGainReductionArrival, this,
            byId("TAVOGainReductionArrival", [](qint16 id, qint16 channel, qint16 g1, qint16 g2, qint16 g3, qint16 g4,
                                                qint16 g5, qint16 g6, qint16 g7, qint16 g8) {
                TavoGainReductionArrival(id, channel, g1, g2, g3, g4, g5, g6, g7, g8);
            }));
    connect(c, &ocxTeranox::DspGainReductionArrived, this, [this](qint16 id, qint16 channel, double value) {
        if (!ValidEventId(id) || !validDspChannel(channel, false))
            return logDroppedEvent("DspGainReductionArrived", id, channel);
        LimitersGainReductionArrived(id, channel, value);
    });
    connect(c, &ocxTeranox::DspLimiterParametersArrival, this,
            byId("DspLimiterParametersArrival",
                 [](qint16 id, double gr1, double out1, double head1, double gr2, double out2, double head2) {
                     LimitersParametersArrival(id, gr1, out1, head1, gr2, out2, head2);
                 }));
    connect(c, &ocxTeranox::AmpNickNameArrival, this,
            byId("AmpNickNameArrival", [this](qint16 id, const QString &name, bool show) {
                ocxTeranox1_AmpNickNameArrival(id, name, show);
            }));
    connect(c, &ocxTeranox::AmpLockLevelArrival, this,
            byId("AmpLockLevelArrival", [this](qint16 id, qint16 level) { ocxTeranox1_AmpLockLevelArrival(id, level); }));
    connect(c, &ocxTeranox::RealignDSPSetting, this, [this](qint16 id, qint16 channel) {
        if (!ValidEventId(id) || !validDspChannel(channel, true))
            return logDroppedEvent("RealignDSPSetting", id, channel);
        ocxTeranox1_RealignDSPSetting(id, channel);
    });
    connect(c, &ocxTeranox::RealignDSPSettingEnded, this,
            [this](qint16 id, qint16 channel) { ocxTeranox1_RealignDSPSettingEnded(id, channel); });
    // After the decode: the group's commands wait for their replies.
    connect(c, &ocxTeranox::AnsweredAgain, this, byId("AnsweredAgain", [this](qint16 id) {
                QTimer::singleShot(0, this, [this, id] { GiveGroupSettings(id); });
            }));
    connect(c, &ocxTeranox::MismatchFound, this, byId("MismatchFound", [](qint16 id) {
                for (QWidget *w : platform::OpenWindows::list()) {
                    if (w->objectName().startsWith(QLatin1String("frmAmp")) && AmplifierWindowId(w) == id) {
                        w->close();
                        return;
                    }
                }
            }));
    // The amplifier link's serial port lost and open again: one row each in
    // the event log (the port is tried again by the control meanwhile).
    const auto logPort = [this](bool back) {
        qint16 port = 0;
        bool open = false;
        if (ocxTeranox1)
            ocxTeranox1->ComStatus(port, open);
        AppendLogLine(SerialPortLogLine(platform::currentDateTime(), port, back));
    };
    connect(c, &ocxTeranox::ComError, this, [logPort] { logPort(false); });
    connect(c, &ocxTeranox::ComRestored, this, [logPort] { logPort(true); });
    // TemperatureTreshold is answered by doing nothing. What
    // the amplifier window library serves by itself (manual status changes,
    // temperature histories, level meters, assistant samples, information
    // replies) is connected there, once.
    ampwindows::connectNetworkControl(c, this);
}

void frmGroup::ocxTeranox1_DspStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp)
{
    if (!ValidEventId(intIdDevice))
        return logDroppedEvent("DspStatusChanged", intIdDevice);
    const QPointer<frmGroup> self(this);
    dspeditors::RefreshDspEqualizers(intIdDevice);
    LimitersDspStatusChanged(intIdDevice, udtAmp);
    if (self)
        ampwindows::DspStatusChanged(intIdDevice, udtAmp);
}

void frmGroup::ocxTeranox1_TAVOStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp)
{
    if (!ValidEventId(intIdDevice))
        return logDroppedEvent("TAVOStatusChanged", intIdDevice);
    TavoStatusChanged(intIdDevice, udtAmp);
}

void frmGroup::ocxTeranox1_AmpLockLevelArrival(qint16 intIdDevice, qint16 intLevel)
{
    if (!ValidEventId(intIdDevice))
        return logDroppedEvent("AmpLockLevelArrival", intIdDevice);
    ampwindows::SetAmpLockLevel(intIdDevice, intLevel);
}

void frmGroup::ocxTeranox1_AmpNickNameArrival(qint16 intIdDevice, QString strAmpName, bool blnShow)
{
    strAmpName = strAmpName.trimmed();
    if (strAmpName.isEmpty()) {
        // The amplifier has no name of its own: it gets the plant's.
        ocxTeranox1->SetAmpNickName(intIdDevice, GroupAdministrator1->GetDeviceName(intIdDevice), blnShow);
        return;
    }
    if (!GroupAdministrator1->ChangeNameAmp(intIdDevice, strAmpName)) {
        platform::Ui::msgBox(QStringLiteral("Amplifier's name conflict."), platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, QStringLiteral("Warning!"));
        return;
    }
    GroupAdministrator1->RefreshList();
    Amplifiers record;
    ocxTeranox1->ReadStatus(intIdDevice, record);
    ocxTeranox1_StatusChanged(intIdDevice, record);
}

QString frmGroup::RealignText(qint16 intIdDevice, qint16 intChannel)
{
    QString text = QStringLiteral("Realign amp. Id ") + QString::number(intIdDevice);
    if (intChannel != 0)
        text += QStringLiteral(" DSP Ch.") + QString::number(intChannel) + QStringLiteral(" settings");
    else
        text += QStringLiteral(" DSP common settings");
    return text + QStringLiteral("\r\n Please wait");
}

void frmGroup::ocxTeranox1_RealignDSPSetting(qint16 intIdDevice, qint16 intChannel)
{
    ShowWaiting(RealignText(intIdDevice, intChannel), false);
}

void frmGroup::ocxTeranox1_RealignDSPSettingEnded(qint16 intIdDevice, qint16 intChannel)
{
    Q_UNUSED(intIdDevice);
    Q_UNUSED(intChannel);
    HideWaiting();
}

void frmGroup::AlignFormAmps()
{
    ampwindows::AlignFormAmps();
}

// The amplifier windows reach the main window through their host; the
// selection opens them, the network control's events reach them through the
// handlers above.
void frmGroup::fillAmpWindowHost()
{
    ampwindows::Host &amp = ampwindows::host();
    amp.control = ocxTeranox1;
    amp.group = GroupAdministrator1;
    amp.mainWindow = this;
    amp.assistantReadOnly = [] { return !UserIsAdministrator; };
    const QPointer<frmGroup> self(this);
    amp.savePreset = [self](qint16 id, QString &name, qint16 mode) {
        bool failureMessageWanted = true;
        return self && self->SavePreset(id, name, mode, failureMessageWanted);
    };
    amp.loadPreset = [self](qint16 id, QString &name, qint16 mode) { return self && self->LoadPreset(id, name, mode); };
    amp.printPreset = [self](qint16 id) {
        if (self)
            self->PrintPreset(id);
    };
    amp.copyDspOtherSettings = [self](qint16 id, qint16 channel) {
        if (self)
            self->CopyDspOtherSettings(id, channel);
    };
    amp.createTavoWindow = [](qint16 id) -> QWidget * { return CreateAmpTAVO(id); };
    amp.updateTavoWindow = [](QWidget *window, const Amplifiers &record) { FillAmpTAVO(window, record); };
    amp.setEvents = [self](const Amplifiers &record, QWidget *window) {
        if (self)
            self->SetEvents(record, window);
    };
    amp.changeLockLevel = [self](qint16 id, qint16 level, const QString &password) {
        if (self)
            self->ChangeLockLevel(id, level, password);
    };
}

// The assistant of the selected amplifier; with the root, a group or nothing
// selected, the amplifier with id 1.
void frmGroup::mnuAssistant_Click()
{
    try {
        const QString key = GroupAdministrator1->GetSelectedKey();
        bool isNumber = false;
        const int id = key.startsWith(QLatin1Char('A')) ? key.mid(1).toInt(&isNumber) : 0;
        OpenAssistant(isNumber && id >= -32768 && id <= 32767 ? static_cast<qint16>(id) : qint16(1));
    } catch (const std::exception &) {
        // A failure on the way ends the handler without a message.
    }
}

void frmGroup::OpenAssistant(qint16 intIdDevice)
{
    ampwindows::OpenAssistant(intIdDevice);
}
