// The periodic tick and everything it drives: the look for devices that have
// no channel (or were lost), one poll tick per communication channel (a
// queued request first, else a gain-reduction, status, technical-information
// or level-meter query by the shared poll counter), and the explicit scans of
// the id range.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "CLogFile.h"
#include "IProgressBar.h"
#include "Tools.h"
#include "Wait.h"
#include "clsProtocol.h"

#include <QScopeGuard>

namespace {

const QString kCom = QStringLiteral("COM:");
constexpr qint16 kTimerTickWrap = 2000;
constexpr qint16 kPollCounterWrap = 100;
constexpr qint16 kScanLastId = 99;
constexpr qint32 kScanDelayMs = 500;

// Moves a rotating position one entry on, back to 1 beyond the last entry
// (also when the list shrank below it meanwhile).
qint16 advance(qint16 &index, qsizetype upper)
{
    if (++index > upper || index < 1)
        index = 1;
    return index;
}

// The next entry of a list (from 1) that the serial line serves, from the
// rotating position on, at most one round; -1 when none.
template <typename List, typename IdOf>
qint16 nextOnTheLine(clsProtocol &proto, const List &list, qint16 &index, IdOf idOf)
{
    const qsizetype entries = list.size() - 1;
    for (qsizetype n = 0; n < entries; ++n) {
        const qint16 id = idOf(list.at(advance(index, entries)));
        if (proto.DeviceExistForChannel(kCom, id) && id >= 0)
            return id;
    }
    return -1;
}

} // namespace

void ocxTeranox::connectPollEvents()
{
    connect(m_clsamp.get(), &clsProtocol::StatusArrival, this, &ocxTeranox::clsAmp_StatusArrival);
    connect(m_clsamp.get(), &clsProtocol::LevmonArrival, this, &ocxTeranox::clsamp_LevmonArrival);
    connect(m_clsamp.get(), &clsProtocol::TemperatureArrival, this, &ocxTeranox::clsamp_TemperatureArrival);
    connect(m_clsamp.get(), &clsProtocol::GetSamplesArrival, this, &ocxTeranox::clsamp_GetSamplesArrival);
    connect(m_clsamp.get(), &clsProtocol::GetVoltCurrArrival, this, &ocxTeranox::clsamp_GetVoltCurrArrival);
    connect(m_clsamp.get(), &clsProtocol::QueryRemoteDeviceTick, this, &ocxTeranox::clsamp_QueryRemoteDeviceTick);
}

// ---- the periodic tick ---------------------------------------------------------

void ocxTeranox::tmrVuMeter_Timer()
{
    trapped("tmrVuMeter_Timer", [&] {
        if (m_blnOnLine && !m_blnScanning && !m_LoadingPreset) {
            // A serial port lost with its device is tried again without a
            // send to carry the try (the protocol object sets the pace).
            if (proto().ComLost())
                survive([&] { proto().RetryLostCom(); });
            if (m_intTimerTick % 100 == 0)
                RediscoverDevices(m_intTimerTick);
            const auto channels = proto().GetAvailableCommChannels();
            const clsProtocol::SendBatch batch(proto());
            for (const auto &channel : channels->NewEnum()) {
                const QString id = channel->Identifier();
                if (!channel->TimerStopped() && (m_channelHolds.isEmpty() || m_channelHolds.value(id) == 0))
                    survive([&] { PollChannelTick(id); });
            }
        }
        survive([] { platform::processPendingEvents(); });
        if (++m_intTimerTick > kTimerTickWrap)
            m_intTimerTick = 0;
    });
}

void ocxTeranox::RediscoverDevices(qint16 intTick)
{
    // A pass waits up to 100 ms per device probed over the serial line, and
    // the tick goes on inside those waits: a pass started from such a nested
    // tick would wait in turn, and with many absent devices the nesting would
    // grow for as long as they stay absent.
    if (m_blnRediscovering)
        return;
    m_blnRediscovering = true;
    const QPointer<ocxTeranox> alive(this);
    const auto done = qScopeGuard([&] {
        if (alive)
            m_blnRediscovering = false;
    });

    // The devices of the table as the pass begins; each is looked up again
    // by id, since the table may change during the waits.
    QList<qint16> ids;
    for (std::size_t i = 1; i < m_arrDevices.size(); ++i)
        ids.append(m_arrDevices[i].intIdDevice);
    const bool lostTurn = intTick % 200 == 0;
    const bool networkTurn = intTick % 1000 == 0;

    for (const qint16 id : std::as_const(ids)) {
        const Amplifiers *rec = findDevice(id);
        if (!rec)
            continue;
        const bool lost = rec->intConnected < 0 && lostTurn;
        if (proto().GetChannelForDevice(id).isEmpty() || lost) {
            if (id <= 0)
                continue;
            survive([&] { proto().FindEthAmplifier(id); });
            // A command holding the serial line is between its own steps:
            // a probe now would take the line from under it.
            if (m_channelHolds.value(kCom) == 0 && survive([&] { return proto().EngageCom(); })) {
                survive([&] { proto().FindCOMAmplifier(id); });
                proto().ReleaseCom();
            }
        } else if (networkTurn && proto().ChannelForDeviceIsCom(id)) {
            survive([&] { proto().FindEthAmplifier(id); });
        }
    }
}

void ocxTeranox::clsamp_QueryRemoteDeviceTick(const QString &strRemoteDeviceId)
{
    PollChannelTick(strRemoteDeviceId);
}

void ocxTeranox::PollChannelTick(const QString &strChannelId)
{
    const QPointer<ocxTeranox> alive(this);
    try {
        if (m_blnScanning)
            return;
        // A request in flight beyond its time-out is ended here, which counts
        // the failure of its device (clsamp_Timeout).
        if (!survive([&] { return proto().ChannelStatusReady(strChannelId); }))
            return;
        if (m_LoadingPreset)
            return;
        if (survive([&] { return ManageAsincCommand(strChannelId); }))
            return;
        if (m_arrDevices.size() < 2)
            return;
        qint16 &counted = m_pollCounters[strChannelId];
        qint16 counter = static_cast<qint16>(counted + 1);
        if (counter >= kPollCounterWrap)
            counter = 0;
        counted = counter;
        if (counter % 10 == 0 && survive([&] { return QueryGainReduction(strChannelId); }))
            return;
        if (counter % 5 == 0 && survive([&] { return QueryStatus(strChannelId); }))
            return;
        if (!survive([&] { return QueryVuMeter(strChannelId); }))
            survive([&] { return QueryStatus(strChannelId); });
    } catch (const ControlGone &) {
        throw;
    } catch (const std::exception &e) {
        if (alive && m_objLog)
            log(QStringLiteral("Errore in clsamp_QueryRemoteDeviceTick:") + errorText(e), LogLevels::Errors);
    }
}

// ---- the periodic queries ------------------------------------------------------------

bool ocxTeranox::QueryStatus(const QString &strChannelId)
{
    bool result = false;
    trapped("QueryStatus", [&] {
        if (m_arrDevices.size() < 2)
            return;
        qint16 id = 0;
        bool found = false;
        // The queries poll channels of the protocol object's list: the serial
        // line is the one of that name.
        if (strChannelId == kCom) {
            const qsizetype entries = static_cast<qsizetype>(m_arrDevices.size()) - 1;
            for (qsizetype n = 0; n < entries && !found; ++n) {
                // An event below may change the table: its bounds are taken afresh.
                const qsizetype upper = static_cast<qsizetype>(m_arrDevices.size()) - 1;
                if (upper < 1)
                    return;
                Amplifiers &rec = m_arrDevices[static_cast<std::size_t>(advance(m_intStatusIndex, upper))];
                const qint16 entry = rec.intIdDevice;
                if (entry <= 0 && rec.intConnected > 0) {
                    rec.intConnected = 0;
                    rec.blnOn = false;
                    raise(&ocxTeranox::StatusChanged, entry, CloneAmp(entry));
                }
                if (proto().DeviceExistForChannel(strChannelId, entry)) {
                    id = entry;
                    found = true;
                }
            }
        } else {
            id = proto().FirstDeviceForChannel(strChannelId);
            found = id >= 0;
        }
        if (!found || id <= 0)
            return;
        result = true;
        // The device's own turn: it may be asked again once more until the next.
        if (const auto it = m_statusMemory.find(id); it != m_statusMemory.end())
            it->askedAgain = false;
        // Only the ids of the flag table alternate; any other is asked its status.
        const bool hasFlag = id < static_cast<qint16>(m_arrAskTechInfo.size());
        const auto slot = static_cast<std::size_t>(id);
        if (hasFlag && m_arrAskTechInfo[slot] && IsConnected(id) && IsNotTavoDevice(id))
            GetTechInformation(id);
        else
            survive([&] { return GetStatus(id); });
        if (hasFlag)
            m_arrAskTechInfo[slot] = !m_arrAskTechInfo[slot];
    });
    return result;
}

bool ocxTeranox::IsNotTavoDevice(qint16 intIdDevice) const
{
    return device(intIdDevice).deviceModel->InnerModel() != Device_Model::MODEL_TAVO;
}

bool ocxTeranox::QueryVuMeter(const QString &strChannelId)
{
    bool result = false;
    trapped("QueryVuMeter", [&] {
        if (m_arrOpenDevices.size() < 2)
            return;
        qint16 id = -1;
        if (strChannelId == kCom) {
            id = nextOnTheLine(proto(), m_arrOpenDevices, m_intVuMeterIndex, [](qint16 entry) { return entry; });
        } else {
            qint16 index = 0;
            id = proto().FirstDeviceForChannel(strChannelId);
            if (id >= 0 && !tools().IsInArrayInt(id, m_arrOpenDevices, index))
                id = -1;
        }
        if (id <= 0)
            return;
        const Amplifiers &rec = device(id);
        if (rec.blnOn && rec.intConnected > 0) {
            result = true;
            proto().GetLevmon(id);
        }
    });
    return result;
}

bool ocxTeranox::QueryGainReduction(const QString &strChannelId)
{
    bool result = false;
    trapped("QueryGainReduction", [&] {
        if (m_arrGainReductionChecks.size() < 2)
            return;
        qint16 id = -1;
        if (strChannelId == kCom) {
            id = nextOnTheLine(proto(), m_arrGainReductionChecks, m_intGainIndex,
                               [](const udtCheckGainReduction &entry) { return entry.intIdDevice; });
        } else {
            id = proto().FirstDeviceForChannel(strChannelId);
            if (id < 0)
                return;
            if (!tools().IsInArrayGain(id, m_arrGainReductionChecks, m_intGainIndex))
                id = -1;
        }
        if (id <= 0)
            return;
        const Amplifiers &rec = device(id);
        if (rec.blnOn && rec.intConnected >= 1) {
            result = true;
            dsp().GetAllDspLimiterParamAsinck(id);
        }
    });
    return result;
}

// ---- scans and the single level-meter request ------------------------------------------

qint16 ocxTeranox::GetLevmon(qint16 intIdDevice)
{
    return proto().GetLevmon(intIdDevice);
}

void ocxTeranox::Start()
{
    trapped("Start", [&] {
        for (qint16 id = 1; id <= kScanLastId; ++id)
            survive([&] { return proto().GetAmpStatus(id, 120, false); });
    });
}

bool ocxTeranox::ScanNetwork(const std::shared_ptr<IProgressBar> &prbAvanzamento)
{
    bool result = false;
    const QPointer<ocxTeranox> alive(this);
    try {
        log(QStringLiteral("ScanNetwork ---"), LogLevels::Debugging);
        if (prbAvanzamento) {
            prbAvanzamento->setMax(kScanLastId);
            prbAvanzamento->setMin(0);
            prbAvanzamento->setValue(0);
            prbAvanzamento->setVisible(true);
            prbAvanzamento->ZOrder();
        }
        m_blnScanning = true;
        log(QStringLiteral("ScanNetwork ---Stopping timer"), LogLevels::Debugging);
        StopTimer();
        log(QStringLiteral("ScanNetwork ---Finding amplifiers"), LogLevels::Debugging);
        survive([&] { proto().FindAmplifiers(); });
        log(QStringLiteral("ScanNetwork ---Delay"), LogLevels::Debugging);
        // Every answer the broadcast can have: a slow gateway's may come as
        // late as the link's time-out.
        survive([&] { tools().Delay(std::max(kScanDelayMs, clsProtocol::LinkTimeOut('S'))); });
        for (qint16 id = 1; id <= kScanLastId; ++id) {
            survive([&] { return proto().EngageCom(); });
            survive([&] { GetStatusViaCom(id, true); });
            proto().ReleaseCom();
            if (prbAvanzamento)
                prbAvanzamento->setValue(prbAvanzamento->Value() + 1);
        }
        // A status is taken only when the next one reads the same: every
        // amplifier found (on the line or over the network) is asked again,
        // as long as its link waits for any answer: the one that answered the
        // broadcast late through a slow gateway answers as late again.
        for (qint16 id = 1; id <= kScanLastId; ++id) {
            const auto unread = [&] {
                const Amplifiers *rec = findDevice(id);
                return !proto().GetChannelForDevice(id).isEmpty() && (!rec || rec->intConnected < 1);
            };
            for (int ask = 0; ask < 2 && unread(); ++ask)
                survive([&] { return proto().GetAmpStatus(id, clsProtocol::LinkTimeOut('S'), false); });
        }
        if (prbAvanzamento)
            prbAvanzamento->setVisible(false);
        survive([&] { tools().Delay(kScanDelayMs); });
        for (std::size_t i = 1; i < m_arrDevices.size() && !result; ++i)
            result = m_arrDevices[i].intConnected > 0;
        m_blnScanning = false;
        RestartTimer();
    } catch (const ControlGone &) {
        return false;
    } catch (const std::exception &e) {
        if (alive) {
            m_blnScanning = false;
            logError("ScanNetwork", e);
        }
        return false;
    }
    return result;
}
