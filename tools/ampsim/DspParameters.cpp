#include "DspParameters.h"

namespace ampsim {

void DspParameters::set(const QByteArray &target, const QByteArray &address, const QByteArray &value)
{
    m_values[target][address] = value;
}

std::optional<QByteArray> DspParameters::value(const QByteArray &target, const QByteArray &address) const
{
    const auto t = m_values.constFind(target);
    if (t == m_values.constEnd())
        return std::nullopt;
    const auto v = t->constFind(address);
    if (v == t->constEnd())
        return std::nullopt;
    return *v;
}

QMap<QByteArray, QByteArray> DspParameters::values(const QByteArray &target) const
{
    return m_values.value(target);
}

} // namespace ampsim
