// The amplifier's front panel (target "00", two-letter operations): its
// nickname, its lock level and the preset slots kept in the amplifier (0 to
// 49) or on its smart card (0 to 149). Texts travel as Windows-1252 bytes.
#include "AnsiText.h"
#include "CDspProtocoll.h"
#include "CommonError.h"
#include "ProtocolConst.h"


using namespace ProtocolConst;

namespace {

// ASCII NAK (0x15). GetPresetName compares it with a reply that consists of a single byte.
constexpr char kNak = 21;

// The digit that opens the parameters of each preset request, ahead of any slot number or name. It
// must agree with the medium passed to slotCount, or the status bits are read for the wrong number
// of slots.
QByteArray medium(bool blnSmartCard)
{
    return blnSmartCard ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

// At eight slots per byte and two hex digits per byte, 50 slots need 7 bytes or 14 digits, and 150
// slots need 19 bytes or 38 digits.
qsizetype slotCount(bool blnSmartCard)
{
    return blnSmartCard ? 150 : 50;
}

// Accepts both letter cases. When it returns false, value is left as it was, so callers must test
// the return first.
bool hexDigit(char c, int &value)
{
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else
        return false;
    return true;
}

} // namespace

// Converts a text without loss or refuses it. On refusal it logs the reason and puts the error
// into intResult, so the caller only has to return and nothing is sent.
bool CDspProtocoll::amplifierText(const char *strName, const QString &strText, QByteArray &bytes,
                                  qint16 &intResult) const
{
    QString why;
    if (platform::toAnsiExact(strText, &bytes, &why))
        return true;
    LogError(strName, why);
    intResult = UNKNOW_PARAMETER_FORMAT;
    return false;
}

// The reply buffer is emptied first, so the size checks in the callers judge this reply and never
// the remains of an earlier one.
qint16 CDspProtocoll::SendFront(qint16 intIdDevice, const QByteArray &strCommand, const QByteArray &strParameters,
                                QByteArray &strData, bool blnControllaAck, qint32 lngTimeOut)
{
    strData.clear();
    return InviaStringaDiProtocolloFront(intIdDevice, strCommand, strParameters, strData, blnControllaAck, lngTimeOut);
}

// ---------------------------------------------------------------------------
// Nickname and lock level

qint16 CDspProtocoll::SetAmpNickName(qint16 intIdDevice, const QString &strNickName, bool blnDisplay)
{
    return Trap("SetAmpNickName", [&](qint16 &result) {
        QByteArray name;
        // The name is cut to 20 characters before conversion. With one byte per character in
        // Windows-1252, the parameters stay within 21 bytes: "Stage" with display on becomes
        // "1Stage".
        if (!amplifierText("SetAmpNickName", strNickName.left(20), name, result))
            return;
        const QByteArray parameters = (blnDisplay ? QByteArrayLiteral("1") : QByteArrayLiteral("0")) + name;
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("aa"), parameters, data, true, 1000);
    });
}

qint16 CDspProtocoll::ReadAmpNickName(qint16 intIdDevice, QString &strNickName, bool &blnDisplay)
{
    return Trap("ReadAmpNickName", [&](qint16 &result) {
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("ab"), QByteArray(), data, false, 2000);
        // The first byte is the display flag and the rest is the name, so "1Stage" gives true and
        // "Stage". A reply of one byte or none leaves both outputs untouched, even though the
        // result is still OK.
        if (result == OK && data.size() > 1) {
            blnDisplay = data.at(0) != '0';
            strNickName = platform::fromAnsi(data.mid(1));
        }
    });
}

// The time-out is 0 and the local buffer is dropped, so no name comes back from this call. It
// returns 0 even when the send fails.
qint16 CDspProtocoll::ReadAmpNickNameAsynk(qint16 intIdDevice)
{
    Trap("ReadAmpNickNameAsynk", [&](qint16 &result) {
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("ab"), QByteArray(), data, false, 0);
    });
    return 0;
}

qint16 CDspProtocoll::ReadAmpProtectionLevelAsync(qint16 intIdDevice)
{
    Trap("ReadAmpProtectionLevelAsync", [&](qint16 &result) {
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("al"), QByteArray(), data, false, 0);
    });
    return 0;
}

qint16 CDspProtocoll::SetAmpProtectionLevel(qint16 intIdDevice, qint16 intLevel, QString &strPasswd)
{
    return Trap("SetAmpProtectionLevel", [&](qint16 &result) {
        // The password is padded with zeros on the left to six characters, then cut to six: "123"
        // becomes "000123" and "1234567" becomes "123456". The parameter is a reference, so the
        // caller sees the adjusted text.
        strPasswd = strPasswd.rightJustified(6, QLatin1Char('0')).left(6);
        const QByteArray parameters = QByteArray::number(intLevel) + platform::toAnsi(strPasswd);
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("am"), parameters, data, true, 500);
    });
}

// ---------------------------------------------------------------------------
// Presets

bool CDspProtocoll::ExtractPresetStatusFromString(const QByteArray &strData, QList<bool> &arrBlnPresetStatus)
{
    // Success is carried by this flag, since the result of Trap is not used here.
    bool complete = true;
    Trap("ExtractPresetStatusFromString", [&](qint16 &) {
        int byte = 0;
        for (qsizetype i = 0; i < arrBlnPresetStatus.size(); ++i) {
            if (i % 8 == 0) {
                // Slot 17 lies in byte 2, whose digits are at positions 4 and 5, and is bit 1 of
                // it. The digits are decoded only at each eighth slot, and byte keeps the value
                // for the seven that follow.
                const qsizetype at = (i / 8) * 2;
                int high = 0;
                int low = 0;
                if (at + 1 >= strData.size() || !hexDigit(strData.at(at), high) || !hexDigit(strData.at(at + 1), low)) {
                    // Must be set before the throw, which leaves the lambda at once. Slots decoded
                    // before the bad digit keep their new values and the later ones stay as the
                    // caller set them.
                    complete = false;
                    throw CommonError(at + 1 >= strData.size() ? CommonError::Kind::InvalidArgument
                                                               : CommonError::Kind::TypeMismatch);
                }
                byte = high * 16 + low;
            }
            // The lowest bit is the first slot: "05" marks slots 0 and 2 as used.
            arrBlnPresetStatus[i] = (byte >> (i % 8) & 1) != 0;
        }
    });
    return complete;
}

qint16 CDspProtocoll::ReadPresetStatus(qint16 intIdDevice, bool blnSmartCard, QList<bool> &arrBlnPresetStatus)
{
    return Trap("ReadPresetStatus", [&](qint16 &result) {
        // Sized and cleared before sending, because ExtractPresetStatusFromString takes the number
        // of slots from the list. On a short reply the caller still gets a list of full length,
        // all false.
        arrBlnPresetStatus = QList<bool>(slotCount(blnSmartCard), false);
        QByteArray data;
        const qint16 sent = SendFront(intIdDevice, QByteArrayLiteral("aq"), medium(blnSmartCard), data, false, 75000);
        // Replies of 7 bytes or more go to the decoder, which still needs every digit: 12 digits
        // cover slots 0 to 47, so slot 48 makes the reading fail.
        if (data.size() < 7)
            return; // 0: no status, a failed request included
        // Slots the reply leaves out are unknown, not free.
        result = ExtractPresetStatusFromString(data, arrBlnPresetStatus) ? sent : UNKNOW_PARAMETER_FORMAT;
    });
}

qint16 CDspProtocoll::GetPresetName(qint16 intIdDevice, bool blnSmartCard, qint16 intPresetId,
                                    QString &strPresetName)
{
    return Trap("GetPresetName", [&](qint16 &result) {
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("ag"), medium(blnSmartCard) + FormatHex(intPresetId, 2),
                           data, false, 65000);
        if (result != OK)
            return;
        // Only a reply longer than one byte is taken as a name. After an empty reply, or a single
        // byte other than NAK, strPresetName is unchanged and the result stays OK.
        if (data.size() > 1)
            strPresetName = platform::fromAnsi(data);
        else if (data.size() == 1 && data.at(0) == kNak)
            result = TIME_OUT;
    });
}

qint16 CDspProtocoll::ReadPreset(qint16 intIdDevice, bool blnSmartCard, QList<bool> &arrBlnPresetStatus,
                                 QStringList &arrStrPresetName)
{
    return Trap("ReadPreset", [&](qint16 &result) {
        result = ReadPresetStatus(intIdDevice, blnSmartCard, arrBlnPresetStatus);
        if (result != OK)
            return;
        // The lists are the caller's, and handlers run during each wait may
        // change them: the slots are walked on a copy, and a name goes only
        // where its place still is.
        const QList<bool> used = arrBlnPresetStatus;
        // Names are indexed by slot number, so free slots keep an empty string and the positions
        // match the status list.
        arrStrPresetName = QStringList(used.size(), QString());
        for (qsizetype i = 0; i < used.size(); ++i) {
            if (!used.at(i))
                continue;
            // Declared inside the loop so that a slot whose reply holds no name gets an empty text
            // and not the name of the slot before.
            QString name;
            result = GetPresetName(intIdDevice, blnSmartCard, static_cast<qint16>(i), name);
            if (i < arrStrPresetName.size())
                arrStrPresetName[i] = name;
            // The first failure ends the walk and becomes the result. Names read up to then remain
            // in the caller's list.
            if (result != OK)
                return;
        }
    });
}

qint16 CDspProtocoll::SavePreset(qint16 intIdDevice, bool blnSmartCard, qint16 intPresetId,
                                 const QString &strPresetName)
{
    return Trap("SavePreset", [&](qint16 &result) {
        QByteArray name;
        // Cut to 40 characters first, then converted. A name that Windows-1252 cannot hold ends
        // the call here, so the slot in the amplifier is not touched.
        if (!amplifierText("SavePreset", strPresetName.left(40), name, result))
            return;
        const QByteArray parameters = medium(blnSmartCard) + FormatHex(intPresetId, 2) + name;
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("aw"), parameters, data, false, 60000);
    });
}

// The acknowledgement check is on for this request, unlike SavePreset, and the reply data is not
// passed to the caller.
qint16 CDspProtocoll::LoadPreset(qint16 intIdDevice, bool blnSmartCard, qint16 intPresetId)
{
    return Trap("LoadPreset", [&](qint16 &result) {
        QByteArray data;
        result = SendFront(intIdDevice, QByteArrayLiteral("ar"), medium(blnSmartCard) + FormatHex(intPresetId, 2),
                           data, true, 60000);
    });
}
