/*
 * Duplicates one limiter member by member, because its copy constructor is deleted; a member added
 * to the class must be listed here too or clones keep its default.
 */
#include "TAVOLimiter.h"

std::shared_ptr<TAVOLimiter> TAVOLimiter::Clone() const
{
    auto copy = std::make_shared<TAVOLimiter>();
    copy->m_attackTime = m_attackTime;
    copy->m_decayTime = m_decayTime;
    copy->m_detectorFilterCutOff = m_detectorFilterCutOff;
    copy->m_enable = m_enable;
    copy->m_gainFactor = m_gainFactor;
    copy->m_threshold = m_threshold;
    copy->m_presetTag = m_presetTag;
    copy->m_presetVersion = m_presetVersion;
    copy->m_initialized = m_initialized;
    copy->m_changedFromLocale = m_changedFromLocale;
    return copy;
}
