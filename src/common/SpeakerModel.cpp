/*
 * Deep-copies a loudspeaker model: the three parameter sets are cloned, the constants assigned.
 */
#include "SpeakerModel.h"
#include "CommonError.h"

namespace {
// Shared by the three sets, whose types differ but all offer Clone.
template <typename T>
std::shared_ptr<T> cloneOf(const std::shared_ptr<T> &child)
{
    if (!child)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return child->Clone();
}
} // namespace

std::shared_ptr<SpeakerModel> SpeakerModel::Clone() const
{
    auto copy = std::make_shared<SpeakerModel>();
    // A null set throws here, and the partly filled copy is released.
    copy->m_elettrical = cloneOf(m_elettrical);
    copy->m_elettroMechanical = cloneOf(m_elettroMechanical);
    copy->m_thieleSmall = cloneOf(m_thieleSmall);
    copy->m_re = m_re;
    copy->m_refEffNo = m_refEffNo;
    copy->m_refSpl = m_refSpl;
    copy->m_roMediumDensity = m_roMediumDensity;
    copy->m_sd = m_sd;
    copy->m_soundSpeed = m_soundSpeed;
    return copy;
}
