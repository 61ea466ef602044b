// What an amplifier tells about itself apart from its live status: the
// technical information (supply rails, mains, clock and power-supply flags),
// decoded into the record; the information text and the counters and event
// memory, relayed to the host as text; and the writing of the information
// text with the serial numbers.
#include "ocxTeranox.h"

#include "AnsiText.h"
#include "CDspProtocoll.h"
#include "Tools.h"
#include "clsProtocol.h"
#include "ocxTeranoxReplies.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace {

// Turns replies signalled by the protocol object into record fields and host events, and sends the
// matching requests. A technical reply is routed by its model prefix, finds its device's record
// through techInfoRecord, is decoded field by field with hexField and rounded, and ends in
// TechInfoArrival. Information and counter replies lose their prefix and go to the host as text.
// connectInfoEvents makes these connections, so it has to run before any reply is expected. The
// information and counter requests share m_intTrasmissionState.
constexpr qsizetype kInformationLength = 38;
constexpr qsizetype kSerialLength = 6;

// A reading as a record keeps it: to the nearest whole number, halves to even.
qint16 rounded(double x)
{
    const double r = std::nearbyint(x);
    // Checked before the cast, because converting a double outside the qint16 range is undefined
    // behaviour in C++.
    if (r < -32768.0 || r > 32767.0)
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint16>(r);
}

// The unsigned value of the hexadecimal digits at a 1-based position. A field
// cut short or not made of hexadecimal digits ends the decoding there: the
// reply is damaged from that field on.
int hexField(const QByteArray &text, qsizetype position, qsizetype digits = 2)
{
    const QByteArrayView field = ocx_replies::midView(text, position - 1, digits);
    // The digits are checked before hexValue sees them, so two digits give 0 to 255 and the
    // callers' casts to qint16 lose nothing.
    bool ok = field.size() == digits;
    for (char c : field)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok)
        throw std::runtime_error("Type mismatch");
    return ocx_replies::hexValue(field.data(), field.size());
}

// A field of the information block; a character the amplifier cannot hold
// is never sent as '?': the block is refused instead.
QByteArray fitted(const QString &text, qsizetype length)
{
    QByteArray bytes;
    QString why;
    // Cut first, then padded with spaces, so the text has exactly the given length: with length 6,
    // "AB12" becomes "AB12" and two spaces, and an empty text becomes six spaces.
    if (!platform::toAnsiExact(text.left(length).leftJustified(length, QLatin1Char(' ')), &bytes, &why))
        throw std::invalid_argument(why.toStdString());
    return bytes;
}

} // namespace

// Needs m_clsamp to exist already, since it is dereferenced at once.
void ocxTeranox::connectInfoEvents()
{
    clsProtocol &p = *m_clsamp;
    connect(&p, &clsProtocol::TechInformationArrival, this, &ocxTeranox::clsamp_TechInformationArrival);
    connect(&p, &clsProtocol::InformationArrival, this, &ocxTeranox::clsamp_InformationArrival);
    using Reply = void (clsProtocol::*)(qint16, const QByteArray &);
    using Event = void (ocxTeranox::*)(qint16, const QByteArray &);
    // Pairs a protocol signal with the host event that carries its text; handler is the procedure
    // name relayReply passes to trapped.
    struct Relay
    {
        Reply reply;
        Event event;
        const char *handler;
    };
    static const Relay relays[] = {
        {&clsProtocol::LifeTimeArrival, &ocxTeranox::LifeTimeArrival, "clsamp_LifeTimeArrival"},
        {&clsProtocol::NumTurnOnArrival, &ocxTeranox::LifeTurnOn, "clsamp_NumTurnOnArrival"},
        {&clsProtocol::NumProt, &ocxTeranox::LifeNumProt, "clsamp_NumProt"},
        {&clsProtocol::LastEventArrival, &ocxTeranox::LastEvent, "clsamp_LastEventArrival"},
        {&clsProtocol::EventAddrArrival, &ocxTeranox::EventAddr, "clsamp_EventAddrArrival"},
    };
    for (const Relay &r : relays) {
        connect(&p, r.reply, this,
                [this, r](qint16 id, const QByteArray &text) { relayReply(r.handler, r.event, id, text); });
    }
    // The DSP object may be absent; created after this call, it would not have these two signals
    // connected here.
    if (m_clsDsp) {
        connect(m_clsDsp.get(), &CDspProtocoll::AmpNickNameArrival, this, &ocxTeranox::clsDsp_AmpNickNameArrival);
        connect(m_clsDsp.get(), &CDspProtocoll::AmpLockLevelArrival, this, &ocxTeranox::clsDsp_AmpLockLevelArrival);
    }
}

// ---- technical information ---------------------------------------------------------

void ocxTeranox::GetTechInformation(qint16 intIdDevice)
{
    proto().GetTechInformation(intIdDevice, 0);
}

void ocxTeranox::clsamp_TechInformationArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    trappedReply("clsAmp_TechInformationArrival", strReturn, [&] {
        // The decoder is chosen from the reply's own prefix, not from the model in the device's
        // record.
        const Device_Model model = tools().GetDeviceModelFromPrefix(strReturn);
        if (model == Device_Model::MODEL_UNKNOWN)
            return;
        if (ModelType::IsRSeries(model))
            TechInformationArrival_R(intIdDevice, strReturn);
        else if (model == Device_Model::MODEL_VW_Amplifier)
            TechInformationArrival_Vw(intIdDevice, strReturn);
        // A TAVO amplifier's technical information is not decoded.
    });
}

// Outside a scan an unknown id gives null and the callers drop the reply; during a scan the device
// is added first. The record is looked up again by id afterwards, so a failed addition also ends
// in null.
Amplifiers *ocxTeranox::techInfoRecord(qint16 intIdDevice)
{
    if (intFindDevice(intIdDevice) < 0) {
        if (!m_blnScanning)
            return nullptr;
        survive([&] { AddDevice(intIdDevice, Real_Device_Model::REAL_MODEL_UNKNOWN); });
    }
    return findDevice(intIdDevice);
}

void ocxTeranox::TechInformationArrival_R(qint16 intIdDevice, const QByteArray &strReturn)
{
    trapped("TechInformationArrival_R", [&] {
        Amplifiers *found = techInfoRecord(intIdDevice);
        if (!found)
            return;
        // No wait from here to the event: the record stays where it is.
        Amplifiers &rec = *found;
        // Refills the fault countdown before decoding, so even a reply that proves damaged counts
        // as a sign of life.
        rec.intConnected = m_intNumFaultConnected;
        // Each field is stored as soon as it is read, so a reply damaged
        // further on still updates the fields before the damage.
        rec.intA12p = rounded(hexField(strReturn, 3) / 10.0);
        rec.intA12m = rounded(-hexField(strReturn, 5) / 10.0);
        rec.int5V = rounded(hexField(strReturn, 7) / 10.0);
        rec.intMainsV = static_cast<qint16>(hexField(strReturn, 9));
        rec.intMainsI = static_cast<qint16>(hexField(strReturn, 11));
        rec.intVext = rounded(hexField(strReturn, 13) / 10.0);
        rec.intPowP[1] = static_cast<qint16>(hexField(strReturn, 15));
        rec.intPowN[1] = static_cast<qint16>(-hexField(strReturn, 17));
        rec.intPowP[2] = static_cast<qint16>(hexField(strReturn, 19));
        rec.intPowN[2] = static_cast<qint16>(-hexField(strReturn, 21));
        // One bit per flag: 0B sets blnCk12, blnPS_Vaux and blnPS_Boost and leaves blnPS_IGBT off.
        const int flags = hexField(strReturn, 23);
        rec.blnCk12 = (flags & 1) != 0;
        rec.blnPS_Vaux = (flags & 2) != 0;
        rec.blnPS_IGBT = (flags & 4) != 0;
        rec.blnPS_Boost = (flags & 8) != 0;
        // Compares the rounded values, so byte 69 (10.5, stored as 10) does not count as on, while
        // 6A (10.6, stored as 11) does.
        rec.blnSwitchOn = rec.intA12p > 10 || rec.intA12m < -10;
        // Comes last because a host handler may change the device table, after which rec must not
        // be used. A damaged field throws before this point, so the host gets no event for that
        // reply.
        raise(&ocxTeranox::TechInfoArrival, intIdDevice, CloneAmp(intIdDevice));
    });
}

void ocxTeranox::TechInformationArrival_Vw(qint16 intIdDevice, const QByteArray &strReturn)
{
    trappedReply("TechInformationArrival_Vw", strReturn, [&] {
        // The length is checked before the lookup, so a reply of another size neither adds a
        // device nor refills its countdown.
        if (strReturn.size() != 28)
            return;
        Amplifiers *found = techInfoRecord(intIdDevice);
        if (!found)
            return;
        Amplifiers &rec = *found;
        rec.intConnected = m_intNumFaultConnected;
        const auto auxPlus = [&](qsizetype at) { return rounded(hexField(strReturn, at) * 0.07875); };
        // The scale has an offset: byte 00 gives -15.15, stored as -15, and C0 (192) gives about
        // -0.04, stored as 0. A zero byte is therefore not a zero reading.
        const auto auxMinus = [&](qsizetype at) { return rounded((hexField(strReturn, at) * 0.01953 - 3.76) * 4.03); };
        const auto powerPlus = [&](qsizetype at) { return rounded(hexField(strReturn, at) * 0.64); };
        // Offset as well: 93 is 147, and (147 - 247) * 0.65 gives -65.
        const auto powerMinus = [&](qsizetype at) { return rounded((hexField(strReturn, at) - 247) * 0.65); };
        rec.intA12p = auxPlus(1);
        rec.intA12m = auxMinus(3);
        rec.intA34p = auxPlus(5);
        rec.intA34m = auxMinus(7);
        rec.intA56p = auxPlus(9);
        rec.intA56m = auxMinus(11);
        rec.intP12p = powerPlus(13);
        rec.intP12m = powerMinus(15);
        rec.intP34p = powerPlus(17);
        rec.intP34m = powerMinus(19);
        rec.intP56p = powerPlus(21);
        rec.intP56m = powerMinus(23);
        // A single digit at position 26; position 25 is not read. A 5 sets blnCk12 and blnCk56 and
        // clears blnCk34.
        const int clocks = hexField(strReturn, 26, 1);
        rec.blnCk12 = (clocks & 1) != 0;
        rec.blnCk34 = (clocks & 2) != 0;
        rec.blnCk56 = (clocks & 4) != 0;
        const auto up = [](qint16 plus, qint16 minus) { return plus > 10 || minus < -10; };
        // The second and third supply pairs count only when the record has at least 4 or 6
        // channels, so readings for channels the device lacks cannot report it as on.
        rec.blnSwitchOn = up(rec.intA12p, rec.intA12m) || (rec.intNChannel >= 4 && up(rec.intA34p, rec.intA34m))
                          || (rec.intNChannel >= 6 && up(rec.intA56p, rec.intA56m));
        raise(&ocxTeranox::TechInfoArrival, intIdDevice, CloneAmp(intIdDevice));
    });
}

// ---- information text and counters ------------------------------------------------------

void ocxTeranox::clsamp_InformationArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    trapped("clsamp_InformationArrival", [&] {
        const QByteArray text = PrefixEliminator(strReturn);
        // The record keeps converted text while the host receives the raw bytes. A device without
        // a record still has its text relayed.
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->strInformation = platform::fromAnsi(text);
        raise(&ocxTeranox::InformtionArrival, intIdDevice, text);
        log(QStringLiteral("Information arrival"), LogLevels::Debugging);
    });
}

void ocxTeranox::relayReply(const char *procedure, void (ocxTeranox::*event)(qint16, const QByteArray &),
                            qint16 intIdDevice, const QByteArray &strReturn)
{
    trapped(procedure, [&] { raise(event, intIdDevice, PrefixEliminator(strReturn)); });
}

// Common path of the requests below. The result stays false if the lambda is left by an exception;
// the text itself arrives separately, through relayReply or clsamp_InformationArrival.
bool ocxTeranox::counterRequest(const char *procedure, const std::function<qint16()> &send)
{
    bool result = false;
    trapped(procedure, [&] {
        m_intTrasmissionState = 2;
        result = finish(survive(send));
    });
    return result;
}

bool ocxTeranox::GetInfomation(qint16 intIdDevice)
{
    return counterRequest("GetInfomation", [&] { return proto().GetInformations(intIdDevice); });
}

bool ocxTeranox::GetLifeTime(qint16 intIdDevice)
{
    return counterRequest("GetLifeTime", [&] { return proto().LifeTime(intIdDevice); });
}

bool ocxTeranox::GetNumTurnOn(qint16 intIdDevice)
{
    return counterRequest("GetNumTurnOn", [&] { return proto().GetNumTurnOn(intIdDevice); });
}

bool ocxTeranox::GetNumProt(qint16 intIdDevice)
{
    return counterRequest("GetNumProt", [&] { return proto().GetNumProt(intIdDevice); });
}

bool ocxTeranox::GetLastEvent(qint16 intIdDevice)
{
    return counterRequest("GetLastEvent", [&] { return proto().LastEvent(intIdDevice); });
}

bool ocxTeranox::GetEventAddr(qint16 intIdDevice, qint16 intAddr)
{
    return counterRequest("GetEventAddr", [&] { return proto().EventAddr(intIdDevice, intAddr); });
}

bool ocxTeranox::GetInfomationSync(qint16 intIdDevice, QByteArray &strInformation)
{
    bool result = false;
    trapped("GetInfomationSync", [&] {
        findOrAddDevice(intIdDevice);
        // A model mismatch returns false before the channel is held and with the transmission
        // state unchanged.
        if (!modelMatches(intIdDevice))
            return;
        // Held until the lambda ends, on failure too; the timer tick does not poll a channel that
        // is held.
        ChannelHold hold(*this, intIdDevice);
        m_intTrasmissionState = 2;
        const qint16 r = survive([&] { return proto().GetInformationsSync(intIdDevice, strInformation); });
        // Only 1 is success. The state goes from 2 to 1 on success, or to 4 on failure, where the
        // device is also reported to FailedRequest.
        if (r != 1) {
            m_intTrasmissionState = 4;
            survive([&] { FailedRequest(intIdDevice); });
            return;
        }
        m_intTrasmissionState = 1;
        result = true;
    });
    return result;
}

// ---- writing the information text ------------------------------------------------------

bool ocxTeranox::SetInfomation(qint16 intIdDevice, const QString &strInformations, const QString &strSnAmp,
                               const QString &strSnCard)
{
    bool result = false;
    trapped("SetInfomation", [&] {
        // Built before the state changes and the channel is held, so a text that cannot be
        // converted sends nothing. The order is fixed: 38 characters of text, 6 for strSnAmp, 6
        // for strSnCard, 50 in all. An empty serial is written as spaces and does not keep the old
        // one.
        const QByteArray block = fitted(strInformations, kInformationLength) + fitted(strSnAmp, kSerialLength)
                                 + fitted(strSnCard, kSerialLength);
        m_intTrasmissionState = 2;
        ChannelHold hold(*this, intIdDevice);
        result = finish(survive([&] { return proto().SetInformations(intIdDevice, block); }));
        // Only an amplifier that took the write has reset its mutes and
        // volumes; clearing them after a failure would have the next
        // realignment unmute a live amplifier at full level.
        if (result)
            ClearDeviceReadings(intIdDevice);
    });
    return result;
}

// Changes the record alone and sends nothing to the amplifier.
void ocxTeranox::ClearDeviceReadings(qint16 intIdDevice)
{
    Amplifiers *rec = findDevice(intIdDevice);
    if (!rec)
        return;
    // Channels count from 1, and all six are cleared whatever intNChannel says.
    for (int c = 1; c <= 6; ++c) {
        rec->Mute(c) = false;
        rec->Volume(c) = 0;
    }
}
