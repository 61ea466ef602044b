// The TAVO members of Tools: the channel, equalizer and limiter blocks and the
// Thiele-Small derivation of the virtual loudspeaker.
#include "Tools.h"
#include "CommonError.h"
#include "DspSettings.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A block value rounded half to even to a Long, as the block writers take
// it; beyond a Long it is an overflow, never a silent wrap.
qint32 roundToLong(double value)
{
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, throws as
    // well. Both limits are exact in a double.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(rounded);
}

// Block order of the limiters.
constexpr TAVOLimitersType kLimiterOrder[] = {
    TAVOLimitersType::CurrentLimiter, TAVOLimitersType::PowerLimiter, TAVOLimitersType::CurrentClamp,
    TAVOLimitersType::ClipLimiter,    TAVOLimitersType::ThermalLimiter, TAVOLimitersType::Spare1,
    TAVOLimitersType::Spare2,         TAVOLimitersType::Spare3,
};
// One switch byte and five two-byte values. Eight records after the header give 4 + 8 x 11 = 92,
// the length in TAVOLimiterBlockLength.
constexpr qsizetype kLimiterRecordLength = 11;
// Two bytes of tag and two of version, at the head of both the equalizer and the limiter block.
constexpr qsizetype kHeaderLength = 4;

// Returns the shared pointer rather than a reference, so the limiter stays alive while the caller
// writes its fields.
std::shared_ptr<TAVOLimiter> requireLimiter(const TAVOLimiters &limiters, TAVOLimitersType kind)
{
    auto limiter = limiters.limiterOf(kind);
    if (!limiter)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return limiter;
}

// A step of the Thiele-Small derivation whose arithmetic failed.
struct StepFailed {};

// Wrapped round each product, sum and quotient, so a step stops at the first result that is
// infinite or NaN and never reaches its setter.
double finite(double v)
{
    if (!std::isfinite(v))
        throw StepFailed{};
    return v;
}
double mul(double a, double b) { return finite(a * b); }
double add(double a, double b) { return finite(a + b); }
// The test catches a zero divisor of either sign; a NaN divisor passes it and is caught by finite
// on the result.
double quot(double a, double b)
{
    if (b == 0.0)
        throw StepFailed{};
    return finite(a / b);
}
// The negated comparison rejects NaN along with negative numbers. The result needs no check by
// finite, because the argument comes from mul and the root of a finite number is finite.
double root(double a)
{
    if (!(a >= 0.0))
        throw StepFailed{};
    return std::sqrt(a);
}
// The result goes into a float: beyond a float's range it does not fit.
float toSingle(double v)
{
    // Compared while still a double, before the narrowing. NaN would pass this test, but the
    // values given here have already gone through finite.
    if (std::fabs(v) > FLT_MAX)
        throw StepFailed{};
    return static_cast<float>(v);
}

// Swallows StepFailed and nothing else. The steps that store a value do so as their last action,
// so a failure leaves the old value in the model.
template <typename Step>
void runStep(Step step)
{
    try {
        step();
    } catch (const StepFailed &) {
    }
}

// Where a channel block field starts, counted from 0.
namespace ChannelAt {
// The four bytes before this hold the tag and the version. The offsets must match the order and
// widths in GetTAVOChannelProtocolString, where nothing refers to them.
constexpr qsizetype Polarity = 4;
constexpr qsizetype Delay = 5;
constexpr qsizetype EnergySaveThreshold = 9;
constexpr qsizetype EnergySaveSleepingTimes = 11;
constexpr qsizetype IntGain = 13;
constexpr qsizetype OverCurrentProtection = 15;
constexpr qsizetype Mode = 17;
constexpr qsizetype SafeMode = 18;
constexpr qsizetype SafeModeThreshold = 19;
// Four bytes wide, a whole number and not a float, although the setter takes a float.
constexpr qsizetype Rp = 21;
constexpr qsizetype ImpedanceBandwidth = 25;
constexpr qsizetype AddedRE = 29;
constexpr qsizetype PressureBandwidth = 33;
constexpr qsizetype PressureSlope = 37;
constexpr qsizetype FeedBackGainLin = 39;
// A loudspeaker takes 13 floats, 52 bytes: 43 + 52 = 95 for the physical one, and 95 + 52 = 147
// for the gate fields after it.
constexpr qsizetype SpeakerMode = 43;
constexpr qsizetype PhysicalSpeakerMode = 95;
constexpr qsizetype GateHoldTime = 147;
constexpr qsizetype GateThreshold = 149;
constexpr qsizetype GateAttenuation = 150;
// Nine floats from here end the block: 151 + 9 x 4 = 187, which is TAVOChannelBlockLength.
constexpr qsizetype SpareParam = 151;
} // namespace ChannelAt
constexpr qint16 kSpareParamsInBlock = 9;

template <typename T>
const T &need(const std::shared_ptr<T> &child)
{
    if (!child)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *child;
}

// One flag byte, a two-byte shape and two floats: 1 + 2 + 4 + 4 = 11. It equals the limiter
// record's length, but the layout is different.
constexpr qsizetype kFilterRecordLength = 11;
// One flag byte, a two-byte type and five floats, the last of them reserved: 1 + 2 + 20 = 23.
constexpr qsizetype kBandRecordLength = 23;
// 4 + 2 x 11 = 26. Sixteen bands from here end at 26 + 16 x 23 = 394, which is
// TAVOEqualizerBlockLength.
constexpr qsizetype kFirstBandAt = kHeaderLength + 2 * kFilterRecordLength;
constexpr int kParsedBands = 16;

} // namespace

// --- Thiele-Small ---------------------------------------------------------------

void Tools::CalculateThieleSmall(TAVOChannelSetting &objToReturn) const
{
    // May be null: the accessors below then throw StepFailed, so each step ends quietly and
    // nothing is stored.
    const std::shared_ptr<SpeakerModel> speaker = objToReturn.SpeakerMode();
    // Every step reads the model afresh, so a value stored by one step is the
    // float that the next one sees.
    const auto em = [&]() -> const ElettroMechanicalLSParams & {
        if (!speaker || !speaker->ElettroMechanical())
            throw StepFailed{};
        return *speaker->ElettroMechanical();
    };
    const auto ts = [&]() -> ThieleSmallLSParams & {
        if (!speaker || !speaker->ThieleSmall())
            throw StepFailed{};
        return *speaker->ThieleSmall();
    };
    const auto model = [&]() -> const SpeakerModel & {
        if (!speaker)
            throw StepFailed{};
        return *speaker;
    };
    constexpr double kTwo = 2.0;
    constexpr double kPi = 3.14;

    // Carried from the first two steps to the Qes and Qms steps, and left at 0 if their own step
    // fails. With Bl at 0, a stays 0 and Qes and Qms come out as 0; the Qts step then divides by
    // zero and keeps its old value.
    double a = 0.0;
    double b = 0.0;
    // a is Mms / Bl², for example 0.02 / 10² = 0.0002.
    runStep([&] {
        const double bl = em().Bl();
        a = quot(em().Mms(), mul(bl, bl));
    });
    // b is Bl² / Rms, for example 100 / 2 = 50. In a x b the Bl² cancels, which leaves Mms / Rms
    // for Qms.
    runStep([&] {
        const double bl = em().Bl();
        b = quot(mul(bl, bl), em().Rms());
    });
    runStep([&] {
        // Fs = 1 / (2 x 3.14 x root(Mms x Cms)). With Mms 0.02 and Cms 0.0005 the root is about
        // 0.00316 and Fs about 50.35.
        const double fs = quot(1.0, mul(mul(root(mul(em().Mms(), em().Cms())), kTwo), kPi));
        ts().setFs(toSingle(fs));
    });
    runStep([&] {
        // Uses the Fs now in the model, which is the earlier one if the step before failed. With
        // Fs 50.35, a = 0.0002 and Re 6, Qes is about 0.38.
        const double qes = mul(mul(mul(mul(kTwo, kPi), ts().Fs()), a), model().Re());
        ts().setQes(toSingle(qes));
    });
    runStep([&] {
        const double qms = mul(mul(mul(mul(kTwo, kPi), ts().Fs()), a), b);
        ts().setQms(toSingle(qms));
    });
    runStep([&] {
        const double qms = ts().Qms();
        const double qes = ts().Qes();
        // Product over sum: Qes 0.38 and Qms 3.16 give about 0.34. A sum of 0 fails the step.
        ts().setQts(toSingle(quot(mul(qms, qes), add(qms, qes))));
    });
    runStep([&] {
        const double sd = model().Sd();
        const double c = model().SoundSpeed();
        const double omega = mul(mul(kTwo, kPi), ts().Fs());
        // Vas = Sd² x c² x density / (omega² x Mms). The compliance is not read here; 1 / (omega²
        // x Mms) stands in its place, so the result depends on the stored Fs.
        const double vas = quot(mul(mul(sd, sd), mul(mul(c, c), model().RoMediumDensity())),
                                mul(mul(omega, omega), em().Mms()));
        ts().setVas(toSingle(vas));
    });
}

// --- channel block --------------------------------------------------------------

namespace {

// Appends 13 floats in the order that readSpeaker picks up as indexes 0 to 12; the two must change
// together. The Thiele-Small set is left out, since the parser derives it again.
void appendSpeaker(const Tools &t, QByteArray &block, const SpeakerModel &speaker)
{
    const auto &em = need(speaker.ElettroMechanical());
    const auto &el = need(speaker.Elettrical());
    for (float v : {speaker.SoundSpeed(), speaker.RoMediumDensity(), speaker.RefSpl(), speaker.Re(), speaker.Sd(),
                    speaker.RefEffNo(), em.Cms(), em.Mms(), em.Rms(), em.Bl(), el.Cmes(), el.Lces(), el.Res()})
        block += t.FloatToLittleEndian(v);
}

void readSpeaker(const Tools &t, const QByteArray &block, qsizetype at, const std::shared_ptr<SpeakerModel> &speaker)
{
    if (!speaker)
        return;
    // Index i is the i-th float from the start of this loudspeaker: for the physical one at 95,
    // Cms, index 6, starts at 95 + 24 = 119. A missing child therefore does not shift the other
    // fields.
    const auto f = [&](int i) { return t.String2Float(block.mid(at + 4 * i, 4)); };
    speaker->setSoundSpeed(f(0));
    speaker->setRoMediumDensity(f(1));
    speaker->setRefSpl(f(2));
    speaker->setRe(f(3));
    speaker->setSd(f(4));
    speaker->setRefEffNo(f(5));
    if (const auto em = speaker->ElettroMechanical()) {
        em->setCms(f(6));
        em->setMms(f(7));
        em->setRms(f(8));
        em->setBl(f(9));
    }
    if (const auto el = speaker->Elettrical()) {
        el->setCmes(f(10));
        el->setLces(f(11));
        el->setRes(f(12));
    }
}

} // namespace

QByteArray Tools::GetTAVOChannelProtocolString(const TAVOChannelSetting &o) const
{
    // The children are fetched before the first byte is written, so a missing one throws at once.
    const auto &pressure = need(o.PressureMode());
    const auto &impedanceCtrl = need(pressure.ImpedanceCtrl());
    const auto &pressureCtrl = need(pressure.PressureCtrl());
    const auto &speaker = need(o.SpeakerMode());
    const auto &physical = need(o.PhysicalSpeakerMode());

    QByteArray block;
    block.reserve(TAVOChannelBlockLength);
    block += FormatLittleEndian(o.PresetTag(), 2);
    block += FormatLittleEndian(o.PresetVersion(), 2);
    block += FormatLittleEndian(o.PositivePolarity() ? 0 : 1, 1);
    block += FormatLittleEndian(o.Delay(), 4);
    // The sign is dropped before rounding: -60.4 is stored as 60.
    block += FormatLittleEndian(roundToLong(std::fabs(o.EnergySaveThreshold())), 2);
    block += FormatLittleEndian(o.EnergySaveSleepingTimes(), 2);
    // Held in tenths: 1.5 is stored as 15, and the parser divides by 10.0.
    block += FormatLittleEndian(roundToLong(o.IntGain() * 10.0), 2);
    block += FormatLittleEndian(o.OverCurrentProtection(), 2);
    block += FormatLittleEndian(o.Mode(), 1);
    block += FormatLittleEndian(o.SafeMode() ? 1 : 0, 1);
    block += FormatLittleEndian(roundToLong(o.SafeModeThreshold()), 2);
    block += FormatLittleEndian(roundToLong(o.Rp()), 4);
    block += FloatToLittleEndian(impedanceCtrl.Bandwidth());
    block += FloatToLittleEndian(impedanceCtrl.AddedRE());
    block += FloatToLittleEndian(pressureCtrl.Bandwidth());
    block += FormatLittleEndian(roundToLong(pressureCtrl.Slope()), 2);
    block += FloatToLittleEndian(pressureCtrl.FeedBackGainLin());
    // The virtual loudspeaker goes first and the physical one second, as the offsets 43 and 95
    // expect.
    appendSpeaker(*this, block, speaker);
    appendSpeaker(*this, block, physical);
    block += FormatLittleEndian(o.GateHoldTime(), 2);
    block += FormatLittleEndian(o.GateThreshold(), 1);
    block += FormatLittleEndian(o.GateAttenuation(), 1);
    for (qint16 i = 0; i < kSpareParamsInBlock; ++i)
        block += FloatToLittleEndian(o.SpareParam(i));
    return block;
}

bool Tools::ParseTAVOChannelParameters(const QByteArray &strToParse, TAVOChannelSetting &o) const
{
    if (strToParse.size() < TAVOChannelBlockLength)
        return false;
    // Two-byte fields read signed, one-byte fields 0 to 255. A four-byte field above 2147483647,
    // which includes the written form of a negative number, reads as -1.
    const auto field = [&](qsizetype at, qsizetype width) {
        return ConvertLittleEndianToLong(strToParse.mid(at, width), false);
    };
    const auto single = [&](qsizetype at) { return String2Float(strToParse.mid(at, 4)); };

    o.setPositivePolarity(strToParse.at(ChannelAt::Polarity) == '\0');
    o.setDelay(field(ChannelAt::Delay, 4));
    o.setSettingsCRC(CalculateCrc16(strToParse));
    o.setEnergySaveThreshold(field(ChannelAt::EnergySaveThreshold, 2));
    o.setEnergySaveSleepingTimes(field(ChannelAt::EnergySaveSleepingTimes, 2));
    o.setIntGain(field(ChannelAt::IntGain, 2) / 10.0);
    o.setOverCurrentProtection(field(ChannelAt::OverCurrentProtection, 2));
    o.setMode(static_cast<qint16>(field(ChannelAt::Mode, 1)));
    o.setSafeMode(strToParse.at(ChannelAt::SafeMode) != '\0');
    o.setSafeModeThreshold(static_cast<float>(field(ChannelAt::SafeModeThreshold, 2)));
    // The float nearest a Long near its top is 2^31, beyond a Long: such a
    // value is kept at the largest float below it, so that it can be written.
    constexpr qint32 kLargestLongFloat = 2147483520; // 2^31 - 128
    // The limit is applied before the cast: 2147483647 becomes 2147483520, which a float holds
    // exactly and roundToLong accepts when the block is written again. Smaller values, -1
    // included, pass unchanged.
    o.setRp(static_cast<float>(std::min(field(ChannelAt::Rp, 4), kLargestLongFloat)));

    if (const auto pressure = o.PressureMode()) {
        if (const auto impedanceCtrl = pressure->ImpedanceCtrl()) {
            impedanceCtrl->setBandwidth(single(ChannelAt::ImpedanceBandwidth));
            impedanceCtrl->setAddedRE(single(ChannelAt::AddedRE));
        }
        if (const auto pressureCtrl = pressure->PressureCtrl()) {
            pressureCtrl->setBandwidth(single(ChannelAt::PressureBandwidth));
            pressureCtrl->setSlope(static_cast<float>(field(ChannelAt::PressureSlope, 2)));
            pressureCtrl->setFeedBackGainLin(single(ChannelAt::FeedBackGainLin));
        }
    }
    readSpeaker(*this, strToParse, ChannelAt::SpeakerMode, o.SpeakerMode());
    readSpeaker(*this, strToParse, ChannelAt::PhysicalSpeakerMode, o.PhysicalSpeakerMode());

    o.setGateHoldTime(static_cast<qint16>(field(ChannelAt::GateHoldTime, 2)));
    o.setGateThreshold(static_cast<qint16>(field(ChannelAt::GateThreshold, 1)));
    o.setGateAttenuation(static_cast<qint16>(field(ChannelAt::GateAttenuation, 1)));
    for (qint16 i = 0; i < kSpareParamsInBlock; ++i)
        o.setSpareParam(i, single(ChannelAt::SpareParam + 4 * i));

    // Has to follow readSpeaker, because it works from the electro-mechanical and medium values
    // just read.
    CalculateThieleSmall(o);
    return true;
}

// --- equalizer block ------------------------------------------------------------

QByteArray Tools::GetTAVOChannelEqProtocolString(const DspSettings &objToFormat) const
{
    const qint32 count = objToFormat.Count();
    const auto lowPass = objToFormat.Item(1);
    const auto highPass = objToFormat.Item(2);
    if (!lowPass || !highPass)
        throw CommonError(CommonError::Kind::ObjectNotSet);

    QByteArray block;
    // 18 entries make 26 + 23 x 16 = 394 bytes. A shorter list still gives a block, but the parser
    // refuses it: 17 entries make 371.
    block.reserve(kFirstBandAt + kBandRecordLength * qMax(0, count - 2));
    block += FormatLittleEndian(lowPass->PresetTag(), 2);
    block += FormatLittleEndian(lowPass->PresetVersion(), 2);
    for (const auto &filter : {lowPass, highPass}) {
        block += FormatLittleEndian(filter->Enabled() ? 1 : 0, 1);
        block += FormatLittleEndian(toInt(filter->Shape()->ShapeCode()), 2);
        block += FloatToLittleEndian(static_cast<float>(filter->Slope()));
        block += FloatToLittleEndian(static_cast<float>(filter->Frequency()));
    }
    for (qint32 i = 3; i <= count; ++i) {
        const auto band = objToFormat.Item(i);
        block += FormatLittleEndian(band->Enabled() ? 1 : 0, 1);
        block += FormatLittleEndian(toInt(band->EType()->Code()), 2);
        block += FloatToLittleEndian(static_cast<float>(band->Frequency()));
        block += FloatToLittleEndian(static_cast<float>(band->QBw()));
        block += FloatToLittleEndian(static_cast<float>(band->Gain()));
        block += FloatToLittleEndian(static_cast<float>(band->Slope()));
        // Keeps the record at 23 bytes; without it the following bands would start four bytes
        // early. The parser skips it.
        block += FloatToLittleEndian(0.0f); // reserved
    }
    return block;
}

bool Tools::ParseTAVOChannelEqParameters(const QByteArray &strToParse, DspSettings &objToReturn) const
{
    if (strToParse.size() < TAVOEqualizerBlockLength)
        return false;
    const auto field = [&](qsizetype at) { return ConvertLittleEndianToLong(strToParse.mid(at, 2), false); };
    const auto single = [&](qsizetype at) { return static_cast<double>(String2Float(strToParse.mid(at, 4))); };
    const auto flag = [&](qsizetype at) { return strToParse.at(at) != '\0'; };

    // Comes after the length check, so a refused text leaves the old entries in place.
    objToReturn.Clear();

    const auto crossover = [&](const char *description, enFilterType side, qsizetype at) {
        auto filter = std::make_shared<DspSetting>();
        filter->setDescription(QString::fromLatin1(description));
        filter->setIsFilter(true);
        filter->setFilterType(side);
        filter->setEnabled(flag(at));
        auto shape = std::make_shared<FilterShape>();
        shape->setShapeCode(static_cast<enShapeType>(field(at + 1)));
        filter->setShape(shape);
        filter->setSlope(single(at + 3));
        filter->setFrequency(single(at + 7));
        // The block carries no model code, so the filter gets a newly made EqModel.
        filter->setModel(std::make_shared<EqModel>());
        return filter;
    };
    auto lowPass = crossover("LPF", enFilterType::LOPASS, kHeaderLength);
    // The header goes to the low-pass entry, which is where the writer takes it from.
    lowPass->setPresetTag(field(0));
    lowPass->setPresetVersion(field(2));
    objToReturn.Append(lowPass);
    objToReturn.Append(crossover("HPF", enFilterType::HIPASS, kHeaderLength + kFilterRecordLength));

    for (int n = 1; n <= kParsedBands; ++n) {
        // Band 2 starts at 26 + 23 = 49 and band 16 at 371.
        const qsizetype at = kFirstBandAt + kBandRecordLength * (n - 1);
        auto band = std::make_shared<DspSetting>();
        band->setDescription(QStringLiteral("EQ") + QString::number(n));
        band->setIsFilter(false);
        band->setEnabled(flag(at));
        auto type = std::make_shared<EqType>();
        type->setCode(static_cast<TypeCode>(field(at + 1)));
        band->setEType(type);
        band->setFrequency(single(at + 3));
        band->setQBw(single(at + 7));
        band->setGain(single(at + 11));
        band->setSlope(single(at + 15));
        band->setModel(std::make_shared<EqModel>());
        objToReturn.Append(band);
    }
    return true;
}

// --- limiter block ------------------------------------------------------------

QByteArray Tools::GetTAVOChannelLimProtocolString(const TAVOLimiters &objToFormat) const
{
    // Fetched ahead of the loop because its tag and version form the header; its own record comes
    // fourth.
    const auto clip = requireLimiter(objToFormat, TAVOLimitersType::ClipLimiter);
    QByteArray block;
    block.reserve(TAVOLimiterBlockLength);
    block += FormatLittleEndian(clip->PresetTag(), 2);
    block += FormatLittleEndian(clip->PresetVersion(), 2);
    for (TAVOLimitersType kind : kLimiterOrder) {
        const auto limiter = requireLimiter(objToFormat, kind);
        block += FormatLittleEndian(limiter->Enable() ? 1 : 0, 1);
        // Rounded first, then cut to the low 16 bits; only a value beyond a Long throws.
        block += FormatLittleEndian(roundToLong(limiter->Threshold()), 2);
        block += FormatLittleEndian(roundToLong(limiter->DetectorFilterCutOff()), 2);
        block += FormatLittleEndian(roundToLong(limiter->GainFactor()), 2);
        block += FormatLittleEndian(roundToLong(limiter->AttackTime()), 2);
        block += FormatLittleEndian(roundToLong(limiter->DecayTime()), 2);
    }
    return block;
}

bool Tools::ParseTAVOChannelLimParameters(const QByteArray &strToParse, TAVOLimiters &objToReturn) const
{
    if (strToParse.size() < TAVOLimiterBlockLength)
        return false;
    qsizetype at = kHeaderLength;
    // Captures at by reference, so the same offsets apply to the next record once the loop has
    // moved on.
    const auto signedField = [&](qsizetype offset) {
        return static_cast<float>(ConvertLittleEndianToLong(strToParse.mid(at + offset, 2), false));
    };
    for (TAVOLimitersType kind : kLimiterOrder) {
        auto limiter = std::make_shared<TAVOLimiter>();
        objToReturn.setLimiterOf(kind, limiter);
        limiter->setEnable(strToParse.at(at) != '\0');
        limiter->setThreshold(signedField(1));
        limiter->setDetectorFilterCutOff(signedField(3));
        limiter->setGainFactor(signedField(5));
        // The one value read unsigned: bytes 40 9C give 40000 here, where signedField would give
        // -25536.
        limiter->setAttackTime(static_cast<float>(ConvertLittleEndianToLong(strToParse.mid(at + 7, 2), true)));
        limiter->setDecayTime(signedField(9));
        // The records start at 4, 15, 26 and so on up to 81, and the last one ends at 92.
        at += kLimiterRecordLength;
    }
    return true;
}
