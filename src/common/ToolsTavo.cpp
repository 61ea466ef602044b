// The TAVO members of Tools: the channel, equalizer and limiter blocks and the
// Thiele-Small derivation of the virtual loudspeaker.
#include "Tools.h"
#include "CommonError.h"
#include "TAVOLimiters.h"

#include <cmath>
#include <limits>

namespace {

// A block value rounded half to even to a Long, as the block writers take
// it; beyond a Long it is an overflow, never a silent wrap.
qint32 roundToLong(double value)
{
    const double rounded = std::nearbyint(value);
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
constexpr qsizetype kLimiterRecordLength = 11;
constexpr qsizetype kHeaderLength = 4;

std::shared_ptr<TAVOLimiter> requireLimiter(const TAVOLimiters &limiters, TAVOLimitersType kind)
{
    auto limiter = limiters.limiterOf(kind);
    if (!limiter)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return limiter;
}

} // namespace

// --- limiter block ------------------------------------------------------------

QByteArray Tools::GetTAVOChannelLimProtocolString(const TAVOLimiters &objToFormat) const
{
    const auto clip = requireLimiter(objToFormat, TAVOLimitersType::ClipLimiter);
    QByteArray block;
    block.reserve(TAVOLimiterBlockLength);
    block += FormatLittleEndian(clip->PresetTag(), 2);
    block += FormatLittleEndian(clip->PresetVersion(), 2);
    for (TAVOLimitersType kind : kLimiterOrder) {
        const auto limiter = requireLimiter(objToFormat, kind);
        block += FormatLittleEndian(limiter->Enable() ? 1 : 0, 1);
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
        limiter->setAttackTime(static_cast<float>(ConvertLittleEndianToLong(strToParse.mid(at + 7, 2), true)));
        limiter->setDecayTime(signedField(9));
        at += kLimiterRecordLength;
    }
    return true;
}
