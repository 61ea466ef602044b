/*
 * Keeps the limiters in one array indexed by kind code. Clone and Copy both go through
 * cloneLimiters, which finishes a full set before either assigns it.
 */
#include "TAVOLimiters.h"
#include "CommonError.h"

TAVOLimiters::TAVOLimiters()
{
    // Each pass makes its own object, so no two kinds start out sharing one.
    for (auto &limiter : m_limiters)
        limiter = std::make_shared<TAVOLimiter>();
}

std::size_t TAVOLimiters::checkedSlot(TAVOLimitersType kind)
{
    const auto code = toInt(kind);
    // An enum variable can hold a code cast from any integer, hence the check: 7 is the last slot,
    // while -1 and 8 throw.
    if (code < 0 || code >= LimiterCount)
        throw CommonError(CommonError::Kind::InvalidArgument);
    return static_cast<std::size_t>(code);
}

TAVOLimiters::LimiterPtr TAVOLimiters::limiterOf(TAVOLimitersType kind) const
{
    return m_limiters[checkedSlot(kind)];
}

void TAVOLimiters::setLimiterOf(TAVOLimitersType kind, LimiterPtr v)
{
    m_limiters[checkedSlot(kind)] = std::move(v);
}

std::array<TAVOLimiters::LimiterPtr, TAVOLimiters::LimiterCount> TAVOLimiters::cloneLimiters() const
{
    std::array<LimiterPtr, LimiterCount> clones;
    for (std::size_t i = 0; i < m_limiters.size(); ++i) {
        if (!m_limiters[i])
            throw CommonError(CommonError::Kind::ObjectNotSet);
        clones[i] = m_limiters[i]->Clone();
    }
    return clones;
}

std::shared_ptr<TAVOLimiters> TAVOLimiters::Clone() const
{
    auto copy = std::make_shared<TAVOLimiters>();
    copy->m_limiters = cloneLimiters();
    return copy;
}

void TAVOLimiters::Copy(const TAVOLimiters &objToCopy)
{
    // Clone first, so a source with a missing limiter leaves this one whole.
    m_limiters = objToCopy.cloneLimiters();
}
