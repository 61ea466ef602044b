/*
 * Holds the decision and the text for a displayed value; accepts only answers, so the caller
 * stores a replacement through accept.
 */
#include "HoldValueModel.h"

#include <LocaleNumber.h>
#include <Tools.h>

#include <cstdlib>

HoldValueModel::HoldValueModel() = default;
HoldValueModel::~HoldValueModel() = default;

bool HoldValueModel::accepts(float v, quint32 now) const
{
    if (v > m_shown)
        return true;
    // Shown at 0xFFFFFF00 and offered at 0x00000100, the age is 512 ticks; the absolute value lets
    // a shown tick ahead of now age too.
    const qint64 age = std::llabs(static_cast<qint64>(static_cast<qint32>(now - m_shownSince)));
    return age > m_holdTime;
}

void HoldValueModel::accept(float v, quint32 at)
{
    m_shown = v;
    m_shownSince = at;
}

QString HoldValueModel::format(float x) const
{
    if (m_decimals < 1) {
        return platform::localeNumber(static_cast<double>(x), 'G', 7);
    }
    if (!m_tools)
        m_tools = std::make_unique<Tools>();
    return m_tools->FormatNumber(x, m_decimals);
}
