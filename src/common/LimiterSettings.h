#pragma once
// One limiter of an R-series DSP channel (the limiter or the power limiter).
// The integer times and threshold are kept as the channel block carries them.
#include <QtGlobal>
#include <memory>

class LimiterSettings
{
public:
    LimiterSettings() = default;
    LimiterSettings(const LimiterSettings &) = delete;
    LimiterSettings &operator=(const LimiterSettings &) = delete;

    qint32 ReleaseTime() const { return m_releaseTime; }
    void setReleaseTime(qint32 v) { m_releaseTime = v; }
    qint32 LookAHead() const { return m_lookAHead; }
    void setLookAHead(qint32 v) { m_lookAHead = v; }
    qint32 VMaxOut() const { return m_vMaxOut; }
    void setVMaxOut(qint32 v) { m_vMaxOut = v; }
    // The channel block carries the channel's own enable flags instead.
    bool Enable() const { return m_enable; }
    void setEnable(bool v) { m_enable = v; }
    qint32 GainReduction() const { return m_gainReduction; }
    void setGainReduction(qint32 v) { m_gainReduction = v; }
    qint32 AttackTime() const { return m_attackTime; }
    void setAttackTime(qint32 v) { m_attackTime = v; }
    bool AutoTime() const { return m_autoTime; }
    void setAutoTime(bool v) { m_autoTime = v; }

    std::shared_ptr<LimiterSettings> Clone() const;

private:
    qint32 m_releaseTime = 0;
    qint32 m_lookAHead = 0;
    qint32 m_vMaxOut = 0;
    bool m_enable = false;
    qint32 m_gainReduction = 0;
    qint32 m_attackTime = 0;
    bool m_autoTime = false;
};
