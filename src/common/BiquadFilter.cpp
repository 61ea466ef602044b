/*
 * Hands a section's coefficients out and takes them in by value, so neither a returned list nor a
 * clone shares storage with it.
 */
#include "BiquadFilter.h"

#include "CommonError.h"

QList<float> BiquadFilter::GetArray() const
{
    return QList<float>(m_coefficients.cbegin(), m_coefficients.cend());
}

void BiquadFilter::SetArray(const QList<float> &values)
{
    for (int i = 0; i < kCoefficients; ++i) {
        // Checked inside the loop, so a list of 4 stores 0..3 and throws at 4; entries past 5 are
        // ignored.
        if (i >= values.size())
            throw CommonError(CommonError::Kind::SubscriptOutOfRange);
        m_coefficients[static_cast<size_t>(i)] = values.at(i);
    }
}

std::shared_ptr<BiquadFilter> BiquadFilter::Clone() const
{
    auto copy = std::make_shared<BiquadFilter>();
    copy->m_coefficients = m_coefficients;
    return copy;
}

void BiquadFilter::SetBiquadFilter(float value, qint16 index)
{
    if (index < 0 || index >= kCoefficients)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    m_coefficients[static_cast<size_t>(index)] = value;
}
