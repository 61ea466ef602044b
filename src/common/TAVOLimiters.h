#pragma once
// The eight limiters of one TAVO output channel, one property per kind.
//
// A limiter property hands out and stores the object itself, so one limiter
// may sit in two places; Clone and Copy never share limiters with their
// source. A property may be set to null; Clone, Copy and the block writer then
// fail with CommonError (ObjectNotSet).
#include "CommonEnums.h"
#include "TAVOLimiter.h"

#include <QtGlobal>
#include <array>
#include <memory>

class TAVOLimiters
{
public:
    using LimiterPtr = std::shared_ptr<TAVOLimiter>;

    // Eight distinct new limiters, all off with every value 0.
    TAVOLimiters();
    TAVOLimiters(const TAVOLimiters &) = delete;
    TAVOLimiters &operator=(const TAVOLimiters &) = delete;

    // Clones of the eight limiters; the bookkeeping (SettingsCRC,
    // ChangedFromLocale, Initialized) starts afresh.
    std::shared_ptr<TAVOLimiters> Clone() const;
    // Takes clones of the source's eight limiters; this object's bookkeeping
    // stays. When the source lacks a limiter nothing here changes.
    void Copy(const TAVOLimiters &objToCopy);

    LimiterPtr SpareLimiter2() const { return m_limiters[slot(TAVOLimitersType::Spare2)]; }
    void setSpareLimiter2(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::Spare2)] = std::move(v); }
    LimiterPtr SpareLimiter3() const { return m_limiters[slot(TAVOLimitersType::Spare3)]; }
    void setSpareLimiter3(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::Spare3)] = std::move(v); }
    LimiterPtr SpareLimiter1() const { return m_limiters[slot(TAVOLimitersType::Spare1)]; }
    void setSpareLimiter1(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::Spare1)] = std::move(v); }
    LimiterPtr CurrentLimiter() const { return m_limiters[slot(TAVOLimitersType::CurrentLimiter)]; }
    void setCurrentLimiter(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::CurrentLimiter)] = std::move(v); }
    LimiterPtr PowerLimiter() const { return m_limiters[slot(TAVOLimitersType::PowerLimiter)]; }
    void setPowerLimiter(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::PowerLimiter)] = std::move(v); }
    LimiterPtr CurrentClamp() const { return m_limiters[slot(TAVOLimitersType::CurrentClamp)]; }
    void setCurrentClamp(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::CurrentClamp)] = std::move(v); }
    LimiterPtr ClipLimiter() const { return m_limiters[slot(TAVOLimitersType::ClipLimiter)]; }
    void setClipLimiter(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::ClipLimiter)] = std::move(v); }
    LimiterPtr ThermalLimiter() const { return m_limiters[slot(TAVOLimitersType::ThermalLimiter)]; }
    void setThermalLimiter(LimiterPtr v) { m_limiters[slot(TAVOLimitersType::ThermalLimiter)] = std::move(v); }

    // The limiter property of a kind (Spare1 to Spare3 are SpareLimiter1 to
    // SpareLimiter3). Throws CommonError (InvalidArgument) for a code outside
    // the enumeration.
    LimiterPtr limiterOf(TAVOLimitersType kind) const;
    void setLimiterOf(TAVOLimitersType kind, LimiterPtr v);

    // The limiter checksum as the amplifier last reported it.
    qint32 SettingsCRC() const { return m_settingsCrc; }
    void setSettingsCRC(qint32 v) { m_settingsCrc = v; }
    // An integer here, unlike the limiter's own flag.
    qint32 ChangedFromLocale() const { return m_changedFromLocale; }
    void setChangedFromLocale(qint32 v) { m_changedFromLocale = v; }
    bool Initialized() const { return m_initialized; }
    void setInitialized(bool v) { m_initialized = v; }

    static constexpr int LimiterCount = 8;

private:
    static constexpr std::size_t slot(TAVOLimitersType kind) { return static_cast<std::size_t>(toInt(kind)); }
    static std::size_t checkedSlot(TAVOLimitersType kind);
    // Clones of the eight limiters in kind order; throws when one is missing.
    std::array<LimiterPtr, LimiterCount> cloneLimiters() const;

    // Indexed by TAVOLimitersType.
    std::array<LimiterPtr, LimiterCount> m_limiters;
    qint32 m_settingsCrc = 0;
    qint32 m_changedFromLocale = 0;
    bool m_initialized = false;
};
