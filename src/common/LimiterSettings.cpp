/*
 * Copies the seven values of a limiter into a new object; the setters only store, so their order
 * is free.
 */
#include "LimiterSettings.h"

std::shared_ptr<LimiterSettings> LimiterSettings::Clone() const
{
    auto copy = std::make_shared<LimiterSettings>();
    copy->setAutoTime(m_autoTime);
    copy->setAttackTime(m_attackTime);
    copy->setEnable(m_enable);
    copy->setGainReduction(m_gainReduction);
    copy->setReleaseTime(m_releaseTime);
    copy->setLookAHead(m_lookAHead);
    copy->setVMaxOut(m_vMaxOut);
    return copy;
}
