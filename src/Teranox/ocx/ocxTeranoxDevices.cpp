// The device table: adding, finding, renaming and removing records,
// placeholder ids, a record's model and the limits that follow from it, the
// lists of devices whose meters and gain reduction are polled, and the direct
// model query.
#include "ocxTeranox.h"

#include "Clock.h"
#include "DSPChannelSetting.h"
#include "LimiterSettings.h"
#include "Tools.h"
#include "Ui.h"
#include "clsProtocol.h"

#include <cmath>
#include <stdexcept>

namespace {

// Runs one step of a procedure that skips a failing step and goes on; the
// control's destruction (no std::exception) still ends the procedure.
template <typename F>
void skipOnError(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

// The single-precision marker "no measurement", as a record stores it.
const double kNoImpedance = static_cast<double>(655.35f);

// Families not listed get 0. As limited() lets the floor win, such a model ends at the floor
// whatever value it had: 40 for the record's output voltage, 10 for the limiter.
qint16 outputVoltageLimit(Device_Model family)
{
    switch (family) {
    case Device_Model::MODEL_R5_Amplifier: return 200;
    case Device_Model::MODEL_R4_Amplifier: return 169;
    case Device_Model::MODEL_R3_Amplifier: return 153;
    case Device_Model::MODEL_R2_Amplifier: return 125;
    case Device_Model::MODEL_R6_Amplifier: return 225;
    case Device_Model::Model_R1_Amplifier: return 165;
    default: return 0;
    }
}

// A value brought under the limit, then up to the floor (so the floor wins).
qint32 limited(qint32 value, qint32 limit, qint32 floor)
{
    // The floor is applied second: with limit 200 and floor 40, 220 gives 200 and 5 gives 40; with
    // limit 0 and floor 40, 70 first becomes 0 and then 40.
    if (value > limit)
        value = limit;
    if (value < floor)
        value = floor;
    return value;
}

// The byte at a 1-based position of a reply text, read as two hexadecimal digits.
int hexByteAt(const QByteArray &text, int position)
{
    // Position 23 reads the characters at indices 22 and 23. Text that ends before the position,
    // or that is not hexadecimal, gives 0, so a short reply reads as having no flag set.
    bool ok = false;
    const int value = text.mid(position - 1, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

// ---- lookups ----------------------------------------------------------------

qint16 ocxTeranox::intFindDevice(qint16 intIdDevice) const
{
    // m_devicePositions is only a hint from id to table position. Negative ids, which placeholders
    // use, have no entry and go straight to the scan.
    const bool remembered = intIdDevice >= 0 && static_cast<std::size_t>(intIdDevice) < m_devicePositions.size();
    if (remembered) {
        const auto at = static_cast<std::size_t>(m_devicePositions[static_cast<std::size_t>(intIdDevice)]);
        // The hint counts only if the record at that position still bears the id, so an outdated
        // one costs a scan and not a wrong record. Position 0 holds no device.
        if (at > 0 && at < m_arrDevices.size() && m_arrDevices[at].intIdDevice == intIdDevice)
            return static_cast<qint16>(at);
    }
    // The scan starts past the blank record at position 0 and renews the hint for the next lookup.
    for (std::size_t i = 1; i < m_arrDevices.size(); ++i) {
        if (m_arrDevices[i].intIdDevice == intIdDevice) {
            if (remembered)
                m_devicePositions[static_cast<std::size_t>(intIdDevice)] = static_cast<qint16>(i);
            return static_cast<qint16>(i);
        }
    }
    // Since a found position is 1 or more, callers may test for below 0 or above 0 alike; 0 is not
    // returned.
    return -1;
}

// The pointer goes into the table itself, and adding or removing a record can invalidate it. Fetch
// it again after any call that may do either, as the status decoder does after raising events.
Amplifiers *ocxTeranox::findDevice(qint16 intIdDevice)
{
    const qint16 index = intFindDevice(intIdDevice);
    return index > 0 ? &m_arrDevices[static_cast<std::size_t>(index)] : nullptr;
}

// For code that needs the record to exist: an unknown id throws. Where a missing record is an
// ordinary case, findDevice and its null result are used.
Amplifiers &ocxTeranox::device(qint16 intIdDevice)
{
    if (Amplifiers *rec = findDevice(intIdDevice))
        return *rec;
    throw CommonError(CommonError::Kind::SubscriptOutOfRange);
}

const Amplifiers &ocxTeranox::device(qint16 intIdDevice) const
{
    return const_cast<ocxTeranox *>(this)->device(intIdDevice);
}

void ocxTeranox::findOrAddDevice(qint16 intIdDevice)
{
    if (intFindDevice(intIdDevice) < 0)
        survive([&] { AddDevice(intIdDevice, Real_Device_Model::REAL_MODEL_UNKNOWN); });
}

// SetDeviceModel gives both sides the same model, so they agree right after it. An unknown id
// throws, through device().
bool ocxTeranox::modelMatches(qint16 intIdDevice) const
{
    const Amplifiers &rec = device(intIdDevice);
    return rec.deviceModel->IsEqual(*rec.uiDeviceModel);
}

void ocxTeranox::ForceUpdate(qint16 intIdDevice)
{
    intFindDevice(intIdDevice);
}

// ---- adding and removing ------------------------------------------------------

void ocxTeranox::AddDevice(qint16 intIdDevice, Real_Device_Model model)
{
    trapped("AddDevice", [&] {
        ChannelHold hold(*this, intIdDevice);
        // An id already in the table keeps its record untouched; the model passed in is then
        // ignored.
        if (intFindDevice(intIdDevice) > 0)
            return;
        Amplifiers fresh;
        fresh.intIdDevice = intIdDevice;
        fresh.intOriginalIdDevice = intIdDevice;
        // The record must be in the table before SetDeviceModel is called: that looks it up by id
        // and would otherwise call AddDevice again.
        m_arrDevices.push_back(fresh);
        forgetDevicePositions();
        // What statuses at this id said before belongs to what was there then,
        // and so do the frames it took.
        m_statusMemory.remove(intIdDevice);
        m_tavoShown.remove(intIdDevice);
        RestartOwnFrames(intIdDevice, false);
        SetDeviceModel(intIdDevice, model, true);

        ModelType type;
        type.InitializeByRealModel(model);
        // Taken only now, because this is the table's own copy; changes to `fresh` after the push
        // would not reach it.
        Amplifiers &rec = device(intIdDevice);
        rec.dblZOut.fill(kNoImpedance);
        // The list starts with one blank entry at index 0. The search for the newest entry of a
        // kind stops at index 1, so the blank one is never taken for an event.
        rec.arrEvents = QList<typeEvent>{typeEvent{}};
        rec.intPuntTempIn = 1;
        rec.dblZOutAverage.fill(kNoImpedance);
        rec.intZAverageTime.fill(m_intZAverageTime);
        rec.intNChannel = type.Channels();
        rec.intMaxMainsCurrent = 15;
        rec.intInputGain.fill(26);
        rec.enLockLevel = enLockLevel::NotLocked;
        for (int c = 0; c <= 1; ++c)
            rec.dblZOutHistory[c].fill(kNoImpedance);
        // SetDeviceModel above normally has built the configuration already. The test for an empty
        // one keeps that configuration, with the limits applied to it, from being replaced by a
        // fresh one.
        if (!rec.objDspConfig && type.InnerModel() != Device_Model::MODEL_TAVO && type.HasDSP()) {
            auto config = std::make_shared<DSPConfig>();
            config->InitializeDspSettings(type);
            rec.objDspConfig.reset(config);
        }
        // The status is asked for after the record is filled in, so the starting values above
        // cannot overwrite what the answer brings.
        AsyncCmd(intIdDevice, ProtocolCmd::ProtocolCmd_GetStatus, 0);
        // This list takes the position in the table, whereas m_arrOpenDevices takes ids.
        m_arrConnected.append(intFindDevice(intIdDevice));
    });
}

// Each step below is guarded on its own, so that one failing does not keep the later ones from
// running, above all the return to the earlier on-line state.
void ocxTeranox::RemoveDevice(qint16 intIdDevice)
{
    trapped("RemoveDevice", [&] {
        // Held through a pointer so that the removal can go on without the hold if taking it
        // fails; otherwise it lasts until the end of the procedure.
        std::unique_ptr<ChannelHold> hold;
        skipOnError([&] { hold = std::make_unique<ChannelHold>(*this, intIdDevice); });
        const bool wasOnLine = m_blnOnLine;
        // Nothing is polled or sent while the table shrinks.
        skipOnError([&] { survive([&] { setOnLine(false); }); });
        // When ChangeIdDevice calls this for the old id, the record already bears the new one.
        // This part is then skipped, CloseDevice included, and only what is kept under the old id
        // is cleared below.
        if (intFindDevice(intIdDevice) > 0) {
            skipOnError([&] { survive([&] { CloseDevice(intIdDevice); }); });
            skipOnError([&] {
                // Looked up afresh instead of kept from the test above, so that the erase does not
                // rely on a position from before CloseDevice ran.
                const qint16 index = intFindDevice(intIdDevice);
                if (index > 0) {
                    m_arrDevices.erase(m_arrDevices.begin() + index);
                    forgetDevicePositions();
                }
            });
        }
        // Done whether or not a record was found, since these are kept by id and not in the
        // record.
        m_statusMemory.remove(intIdDevice);
        m_tavoShown.remove(intIdDevice);
        RestartOwnFrames(intIdDevice, false);
        // The wait passes while still off line; only then is the earlier state put back.
        skipOnError([&] { survive([&] { tools().Delay(1000); }); });
        skipOnError([&] { survive([&] { setOnLine(wasOnLine); }); });
        skipOnError([&] { proto().RemoveDeviceFromChannel(intIdDevice); });
    });
}

void ocxTeranox::RemoveAllDevice()
{
    skipOnError([&] { proto().StopTrasmissionInProgress(); });
    // One blank record stays at position 0, because lookups start at 1 and treat 0 as no device.
    // The lists below keep a leading entry for the same reason: their loops start at 1.
    m_arrDevices.assign(1, Amplifiers{});
    forgetDevicePositions();
    m_arrConnected = {0};
    m_arrOpenDevices = {0};
    m_arrGainReductionChecks = {udtCheckGainReduction{}};
}

// ---- the polled lists -------------------------------------------------------

void ocxTeranox::OpenDevice(qint16 intIdDevice)
{
    trapped("OpenDevice", [&] {
        ChannelHold hold(*this, intIdDevice);
        // An id is listed once at most, which lets CloseDevice stop at the first match. With the
        // leading 0 that RemoveAllDevice leaves, id 0 counts as already listed.
        if (!m_arrOpenDevices.contains(intIdDevice))
            m_arrOpenDevices.append(intIdDevice);
    });
}

void ocxTeranox::CloseDevice(qint16 intIdDevice)
{
    trapped("CloseDevice", [&] {
        ChannelHold hold(*this, intIdDevice);
        for (qsizetype i = 1; i < m_arrOpenDevices.size(); ++i) {
            if (m_arrOpenDevices.at(i) == intIdDevice) {
                m_arrOpenDevices.removeAt(i);
                return;
            }
        }
    });
}

void ocxTeranox::CheckGainReduction(qint16 intIdDevice, qint16 intChannel)
{
    trapped("CheckGainReduction", [&] {
        ChannelHold hold(*this, intIdDevice);
        // A device and channel pair is listed once. Asking again for a listed pair also sends no
        // further command.
        for (const udtCheckGainReduction &entry : std::as_const(m_arrGainReductionChecks)) {
            if (entry.intIdDevice == intIdDevice && entry.intChannel == intChannel)
                return;
        }
        m_arrGainReductionChecks.append(udtCheckGainReduction{intIdDevice, intChannel});
        AsyncCmd(intIdDevice, ProtocolCmd::protocolCmd_GetDspGainReduction, intChannel);
    });
}

void ocxTeranox::StopCheckingGainReduction(qint16 intIdDevice, qint16 intChannel)
{
    trapped("StopCheckingGainReduction", [&] {
        ChannelHold hold(*this, intIdDevice);
        for (qsizetype i = 1; i < m_arrGainReductionChecks.size(); ++i) {
            const udtCheckGainReduction &entry = m_arrGainReductionChecks.at(i);
            if (entry.intIdDevice == intIdDevice && entry.intChannel == intChannel) {
                // The removal ends the life of `entry` and shifts the later positions, so the loop
                // must not go on. One removal is enough, as CheckGainReduction adds no duplicates.
                m_arrGainReductionChecks.removeAt(i);
                return;
            }
        }
    });
}

// ---- small queries and setters ------------------------------------------------

bool ocxTeranox::IsConnected(qint16 intIdDevice)
{
    bool result = false;
    trapped("IsConnected", [&] {
        const Amplifiers *rec = findDevice(intIdDevice);
        // The decoder sets intConnected back to m_intNumFaultConnected at an answered status;
        // below 1 the device counts as gone, whatever its channel says.
        if (!rec || rec->intConnected < 1)
            return;
        // A device reached over the network is judged by its own channel: the
        // state of the serial port says nothing about it.
        const QString channel = proto().GetChannelForDevice(intIdDevice);
        // A device with no channel known falls through to the serial port test, as one on a serial
        // channel does.
        if (!channel.isEmpty() && !proto().ChannelIsCom(channel)) {
            result = true;
            return;
        }
        qint16 port = 0;
        bool open = false;
        proto().ComStatus(port, open);
        result = open;
    });
    return result;
}

bool ocxTeranox::IsReady(qint16 intIdDevice)
{
    bool result = false;
    trapped("IsReady", [&] {
        const Amplifiers &rec = device(intIdDevice);
        // All three flags are needed. In a V/W status they are bits 4, 8 and 16 of the state byte:
        // 0x1C makes the device ready, 0x0C leaves blnReady2 false and so does not.
        result = rec.blnReady0 && rec.blnReady1 && rec.blnReady2;
    });
    return result;
}

QString ocxTeranox::GetModelDescription(qint16 intIdDevice)
{
    QString result;
    trapped("GetModel", [&] { result = device(intIdDevice).deviceModel->Description(); });
    return result;
}

void ocxTeranox::SetCurrentGroup(qint16 intIdDevice, const QString &strGroupName)
{
    trapped("SetCurrentGroup", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->strGroupName = strGroupName;
    });
}

void ocxTeranox::SetGroupHold(qint16 intIdDevice, bool blnMute, bool blnStandby, bool blnMuteReleasing,
                              bool blnStandbyReleasing)
{
    trapped("SetGroupHold", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        // What it missed goes with the holds: a mute no group holds any more
        // is not given, nor a release of what a group holds again. A release
        // still to reach it keeps the setting held, also while its group's
        // release goes on to the other amplifiers (told as it goes after
        // each give): however often its frames are lost, it is given again
        // until one reaches it.
        GroupSettingsMissed &missed = rec->udtGroupMissed;
        for (int c = 1; c <= 6; ++c) {
            std::optional<bool> &mute = missed.mute[static_cast<std::size_t>(c)];
            // A missed mute (true) is dropped once no group mutes; a missed release (false) is
            // dropped only when a group mutes and is not releasing. So with blnMute and
            // blnMuteReleasing both true, a missed release stays.
            if (mute && (*mute ? !blnMute : blnMute && !blnMuteReleasing))
                mute.reset();
            // A release still to be delivered keeps the channel marked as held even with blnMute
            // false.
            rec->blnMuteHeldByGroup[c] = blnMute || mute.has_value();
        }
        // The sense is the reverse of the mute's: `on` true is a missed release from standby,
        // dropped when standby is held again and not being released; false is a missed standby,
        // dropped when no group holds it.
        if (missed.on && (*missed.on ? blnStandby && !blnStandbyReleasing : !blnStandby))
            missed.on.reset();
        rec->blnSByHeldByGroup = blnStandby || missed.on.has_value();
    });
}

void ocxTeranox::SetGroupSettingsMissed(qint16 intIdDevice, const GroupSettingsMissed &udtMissed)
{
    trapped("SetGroupSettingsMissed", [&] {
        // Only stored here. The record's held flags take it into account when SetGroupHold next
        // runs.
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->udtGroupMissed = udtMissed;
    });
}

void ocxTeranox::SetNChannel(qint16 intIdDevice, qint16 intNChannel)
{
    trapped("SetNChannel", [&] {
        // An id not in the table is added with an unknown model. If that fails, device() below
        // throws and no count is set.
        findOrAddDevice(intIdDevice);
        // Changes the record's count and not its model. A V/W status that reports another count
        // overwrites this and causes a full StatusChanged.
        device(intIdDevice).intNChannel = intNChannel;
    });
}

void ocxTeranox::SetAverage(qint16 intIdDevice, qint16 intChannel, float sngAverage)
{
    trapped("SetAverage", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        // The learning window restarts 10 s after the window's length; the sum
        // wraps with the 32-bit tick it is compared with.
        const qint64 start = static_cast<qint32>(platform::GetTickCount())
                             + static_cast<qint64>(std::nearbyint((rec->intZAverageTime[intChannel] + 10) * 1000.0));
        // With a window of 10 and a tick of 2147480000, the sum 2147500000 no longer fits a signed
        // 32-bit value and is stored as -2147467296.
        rec->lngZFirstTickArrived[intChannel] = static_cast<qint32>(static_cast<quint32>(start));
        rec->dblZOutAverage[intChannel] = static_cast<double>(sngAverage);
    });
}

// ---- models and limits ----------------------------------------------------------

void ocxTeranox::SetDeviceModel(qint16 intIdDevice, Real_Device_Model model, bool blnSetLimits)
{
    trapped("SetDeviceModel", [&] {
        // AddDevice puts the record in the table before it calls this procedure, so the nested
        // call finds it and the two do not call each other endlessly.
        if (intFindDevice(intIdDevice) < 0)
            survive([&] { AddDevice(intIdDevice, model); }); // which comes back here once
        // Must come after the possible AddDevice, which grows the table and could invalidate an
        // earlier reference.
        Amplifiers &rec = device(intIdDevice);
        // The configured and the reported model are separate objects, so replacing or changing one
        // later does not alter the other.
        auto configured = std::make_shared<ModelType>();
        configured->InitializeByRealModel(model);
        auto reported = std::make_shared<ModelType>();
        reported->InitializeByRealModel(model);
        rec.uiDeviceModel.reset(configured);
        rec.deviceModel.reset(reported);
        const bool tavo = reported->InnerModel() == Device_Model::MODEL_TAVO;
        // A model without DSP leaves an earlier objDspConfig in place, so a present configuration
        // does not prove that the model has DSP. SetDeviceLimit asks HasDSP() first for that
        // reason.
        if (!tavo && reported->HasDSP()) {
            auto config = std::make_shared<DSPConfig>();
            config->InitializeDspSettings(*reported);
            rec.objDspConfig.reset(config);
        }
        if (!tavo) {
            rec.objTAVOConfig.reset();
        } else {
            auto config = std::make_shared<TAVOChannelSettings>();
            config->InitializeDspSettings(*reported);
            rec.objTAVOConfig.reset(config);
        }
        // Comes last, since SetDeviceLimit reads the model and the configuration stored above.
        if (blnSetLimits)
            SetDeviceLimit(rec);
    });
}

void ocxTeranox::SetDeviceLimit(Amplifiers &objDevice)
{
    trapped("SetDeviceLimit", [&] {
        const qint16 limit = outputVoltageLimit(objDevice.deviceModel->InnerModel());
        // For an R2, limited to 125, a stored 160 becomes 125 and a stored 20 becomes 40.
        for (int c = 0; c <= 1; ++c)
            objDevice.intMaxOutputVoltage[c] = static_cast<qint16>(limited(objDevice.intMaxOutputVoltage[c], limit, 40));
        if (!objDevice.deviceModel->HasDSP() || !objDevice.objDspConfig)
            return;
        // Walks from configuration to limiter and throws at the first missing link, which ends the
        // procedure before anything null is dereferenced.
        const auto limiterOf = [](const DSPConfig &config, qint32 channel) {
            const auto channels = config.ChannelsSettings();
            const auto setting = channels ? channels->Item(channel) : nullptr;
            const auto limiter = setting ? setting->Limiter() : nullptr;
            if (!limiter)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            return limiter;
        };
        for (qint32 channel = 1; channel <= 2; ++channel) {
            // A record shares its configuration with its copies: it is
            // changed (and so cloned) only when a value is out of bounds.
            const qint32 now = limiterOf(*objDevice.objDspConfig, channel)->VMaxOut();
            // The floor here is 10, not the 40 used for the record's own values: for an R3 (153),
            // 180 becomes 153, 5 becomes 10 and 30 stays.
            const qint32 bounded = limited(now, limit, 10);
            if (bounded != now)
                limiterOf(objDevice.objDspConfig.edit(), channel)->setVMaxOut(bounded);
        }
    });
}

// ---- renaming -----------------------------------------------------------------

bool ocxTeranox::blnFindAvailableGhostID(qint16 intBaseID, qint16 &intOutId) const
{
    // Placeholder ids are negative, which keeps them apart from amplifier ids: base 7 first tries
    // -107. If that is taken, -101 down to -400 are tried in turn.
    intOutId = static_cast<qint16>(-(intBaseID + 100));
    if (intFindDevice(intOutId) < 0)
        return true;
    for (qint16 i = 1; i <= 300; ++i) {
        intOutId = static_cast<qint16>(-(i + 100));
        if (intFindDevice(intOutId) < 0)
            return true;
    }
    // intOutId then still holds the last id tried, -400, which is in use; callers must go by the
    // return value.
    return false;
}

void ocxTeranox::ChangeIdDevice(qint16 intOldId, qint16 intNewId, bool blnIsGhostId)
{
    // Set and cleared outside the trapped block, so that the early return for equal ids also
    // passes the line that restores the cursor.
    platform::Ui::setBusyCursor(true);
    trapped("ChangeIdDevice", [&] {
        if (intOldId == intNewId)
            return;
        // Two records under one id would answer for each other's amplifier.
        // A placeholder's record holds no amplifier (nothing is ever sent to
        // it: the plant registered it for its new item): a record moved there
        // as a placeholder takes its place.
        if (const qint16 taken = intFindDevice(intNewId); taken > 0) {
            // Only a placeholder move to a negative id, with a record at the old id to take the
            // place, may displace a record. The check comes before the erase, so a refused move
            // leaves the table as it was.
            if (!blnIsGhostId || intNewId >= 0 || intFindDevice(intOldId) < 1)
                throw std::invalid_argument("the new id " + std::to_string(intNewId) + " is already in the table");
            m_arrDevices.erase(m_arrDevices.begin() + taken);
            forgetDevicePositions();
        }
        if (intFindDevice(intOldId) > 0) {
            Amplifiers &rec = device(intOldId);
            rec.intIdDevice = intNewId;
            forgetDevicePositions();
            // A move to a placeholder id keeps intOriginalIdDevice, so the record still tells
            // which amplifier it stood for.
            if (!blnIsGhostId)
                rec.intOriginalIdDevice = intNewId;
            rec.blnReadedNick = false;
            // Events and temperature history start anew under the new id, with the same blank
            // first entry that AddDevice gives.
            rec.arrEvents = QList<typeEvent>{typeEvent{}};
            rec.intPuntTempIn = 1;
            rec.lngFirstTempTick = 0;
            // A placeholder id is not searched for and counts as not answering: its count goes to
            // 0 and StatusChanged is raised.
            const bool answers = intNewId > 0 && survive([&] { return SearchDevice(intNewId); });
            if (!answers) {
                // The record is fetched by id again, as `rec` may no longer be valid after the
                // search.
                device(intNewId).intConnected = 0;
                raise(&ocxTeranox::StatusChanged, intNewId, CloneAmp(intNewId));
            } else if (m_blnOnLine) {
                device(intNewId).intConnected = m_intNumFaultConnected;
            }
            // No record bears the old id by now, so this clears only what is kept under it, such
            // as its status memory and its channel.
            survive([&] { RemoveDevice(intOldId); });
        } else {
            survive([&] { AddDevice(intNewId, Real_Device_Model::REAL_MODEL_UNKNOWN); });
        }
        // The old id is still listed, because RemoveDevice closes a device only if it finds its
        // record. The search starts at 1 to pass over the leading entry.
        const qsizetype open = m_arrOpenDevices.indexOf(intOldId, 1);
        if (open > 0)
            m_arrOpenDevices[open] = intNewId;
        // Both channels of the device follow it.
        for (qsizetype i = 1; i < m_arrGainReductionChecks.size(); ++i) {
            if (m_arrGainReductionChecks.at(i).intIdDevice == intOldId)
                m_arrGainReductionChecks[i].intIdDevice = intNewId;
        }
    });
    platform::Ui::setBusyCursor(false);
}

// ---- asking the amplifier for its model ---------------------------------------------

qint16 ocxTeranox::DecodeChannelCount(const QByteArray &text)
{
    // The 64 bit is tested first and wins: "60" has both bits and gives 6, "20" gives 4, "00" or a
    // reply too short gives 2.
    const int flags = hexByteAt(text, 23);
    if (flags & 64)
        return 6;
    if (flags & 32)
        return 4;
    return 2;
}

bool ocxTeranox::DecodeDspFlag(const QByteArray &text)
{
    // More than 43 characters means both digits, at positions 43 and 44, are present. A
    // 28-character V/W status therefore reads as having no DSP; "08" at that position reads as
    // having it.
    return text.size() > 43 && (hexByteAt(text, 43) & 8) != 0;
}

bool ocxTeranox::RequestDeviceModel(qint16 intIdDevice, Real_Device_Model &realDevice)
{
    bool result = false;
    trapped("RequestDeviceModel", [&] {
        // A channel is searched for only when none is known for the id, and before the hold is
        // taken and the query sent.
        if (proto().GetChannelForDevice(intIdDevice).isEmpty())
            survive([&] { proto().DiscoveryAmpCommChannel(intIdDevice); });
        ChannelHold hold(*this, intIdDevice);
        m_intTrasmissionState = 2;
        QByteArray text;
        // On failure realDevice keeps the caller's value, so it may be used only when the result
        // is true.
        if (!finish(survive([&] { return proto().GetAmpSyncStatus(intIdDevice, text); })))
            return;
        const Device_Model family = tools().GetDeviceModelFromPrefix(text);
        // For the R series the count is fixed at 2 and the flag byte is not consulted.
        const qint16 channels = ModelType::IsRSeries(family) ? qint16(2) : DecodeChannelCount(text);
        ModelType type;
        type.Initialize(family, channels, DecodeDspFlag(text));
        realDevice = type.ID();
        result = true;
        // The id need not be in the table. If it is, only its connection count is renewed; the
        // record's model stays as it was, and applying the answer is left to the caller.
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->intConnected = m_intNumFaultConnected;
    });
    return result;
}
