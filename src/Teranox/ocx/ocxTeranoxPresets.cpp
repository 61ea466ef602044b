// Front-panel matters of an amplifier: the nickname on its display and
// whether it is shown, the lock level set with a code the amplifier checks,
// and the preset slots in its own memory or on its smart card (listing,
// loading, saving). The nickname and lock-level reads are queued by the
// status decoder; their replies are stored here.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "DSPChannelSetting.h"

namespace {

constexpr qint16 kAmplifierSlots = 50;
constexpr qint16 kSmartCardSlots = 150;

// A number outside the medium's slots would reach the amplifier as the last
// two hexadecimal digits of it, another slot's number: saving there would
// overwrite a preset the operator never chose.
bool slotExists(bool blnSC, qint16 intPresetNumber)
{
    return intPresetNumber >= 0 && intPresetNumber < (blnSC ? kSmartCardSlots : kAmplifierSlots);
}

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

// ---- replies of the queued reads ----------------------------------------------------------

void ocxTeranox::clsDsp_AmpNickNameArrival(qint16 intIdDevice, const QString &strAmpName, bool blnShow)
{
    trapped("clsDsp_AmpNickNameArrival", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice)) {
            rec->strAmpNick = withoutTrailingBlanks(strAmpName);
            rec->blnShowNick = blnShow;
        }
        raise(&ocxTeranox::AmpNickNameArrival, intIdDevice, strAmpName, blnShow);
    });
}

void ocxTeranox::clsDsp_AmpLockLevelArrival(qint16 intIdDevice, qint16 intLevel)
{
    trapped("clsDsp_AmpLockLevelArrival", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->enLockLevel = static_cast<::enLockLevel>(intLevel);
        raise(&ocxTeranox::AmpLockLevelArrival, intIdDevice, intLevel);
    });
}

// ---- nickname -----------------------------------------------------------------------------

void ocxTeranox::SetAmpNickName(qint16 intIdDevice, const QString &strAmpName, bool blnShow)
{
    trapped("SetAmpNickName", [&] {
        const QString name = strAmpName; // the caller's text may change while the channel is awaited
        ChannelHold hold(*this, intIdDevice);
        if (Amplifiers *rec = findDevice(intIdDevice)) {
            rec->strAmpNick = name;
            rec->blnShowNick = blnShow;
        }
        survive([&] { return dsp().SetAmpNickName(intIdDevice, name, blnShow); });
    });
}

void ocxTeranox::ChangeNick(qint16 intIdDevice, const QString &strName)
{
    trapped("ChangeNick", [&] {
        const QString name = strName;
        ChannelHold hold(*this, intIdDevice);
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        rec->strAmpNick = name;
        const bool show = rec->blnShowNick;
        survive([&] { return dsp().SetAmpNickName(intIdDevice, name, show); });
    });
}

void ocxTeranox::SetAmpOriginalId(qint16 intIdDevice, qint16 intOriginalId)
{
    trapped("SetAmpOriginalId", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->intOriginalIdDevice = intOriginalId;
    });
}

// ---- lock level -----------------------------------------------------------------------------

bool ocxTeranox::SetLockLevel(qint16 intIdDevice, qint16 intLockLevel, QString &strPassword)
{
    bool result = false;
    trapped("SetLockLevel", [&] {
        ChannelHold hold(*this, intIdDevice);
        if (intFindDevice(intIdDevice) < 0)
            return;
        // The code is the amplifier's to check; a refusal is a result other than 1.
        const qint16 r =
            survive([&] { return dsp().SetAmpProtectionLevel(intIdDevice, intLockLevel, strPassword); });
        if (r != 1)
            return;
        result = true;
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->enLockLevel = static_cast<::enLockLevel>(intLockLevel);
    });
    return result;
}

// ---- preset slots -----------------------------------------------------------------------------

qint16 ocxTeranox::presetRequest(const char *procedure, qint16 intIdDevice, const std::function<qint16()> &send)
{
    qint16 result = 0;
    trapped(procedure, [&] {
        ChannelHold hold(*this, intIdDevice);
        findOrAddDevice(intIdDevice);
        result = send();
    });
    return result;
}

qint16 ocxTeranox::GetPresetList(qint16 intIdDevice, bool blnSC, QList<bool> &arrBlnPresetStatus,
                                 QStringList &arrStrPresetName)
{
    return presetRequest("GetPresetList", intIdDevice, [&] {
        return survive([&] { return dsp().ReadPreset(intIdDevice, blnSC, arrBlnPresetStatus, arrStrPresetName); });
    });
}

qint16 ocxTeranox::LoadPresetFromList(qint16 intIdDevice, bool blnSC, qint16 intPresetNumber)
{
    if (!slotExists(blnSC, intPresetNumber)) {
        refuse("LoadPresetFromList");
        return 0;
    }
    return presetRequest("LoadPresetFromList", intIdDevice, [&] {
        // The settings about to change in the amplifier count as not read.
        // An amplifier without a processor has none to mark, but its preset
        // is loaded all the same.
        Amplifiers &rec = device(intIdDevice);
        if (rec.objDspConfig) {
            DSPConfig &config = rec.objDspConfig.edit();
            config.setInitialized(false);
            const auto channels = config.ChannelsSettings();
            for (qint32 c = 1; channels && c <= 2 && c <= channels->Count(); ++c)
                channels->Item(c)->setInitialized(false);
        }
        const qint16 r = survive([&] { return dsp().LoadPreset(intIdDevice, blnSC, intPresetNumber); });
        // Whatever the answer: a load the amplifier carried out unheard must
        // still be read back.
        SetInitialized(intIdDevice, false);
        return r;
    });
}

qint16 ocxTeranox::SavePresetInList(qint16 intIdDevice, bool blnSC, qint16 intPresetNumber,
                                    const QString &strPresetName)
{
    if (!slotExists(blnSC, intPresetNumber)) {
        refuse("SavePresetInList");
        return 0;
    }
    const QString name = strPresetName;
    return presetRequest("SavePresetInList", intIdDevice, [&] {
        return survive([&] { return dsp().SavePreset(intIdDevice, blnSC, intPresetNumber, name); });
    });
}
