/*
 * Copies both values into a new, independent object; a new field needs a line here.
 */
#include "ImpedanceControl.h"

std::shared_ptr<ImpedanceControl> ImpedanceControl::Clone() const
{
    auto copy = std::make_shared<ImpedanceControl>();
    copy->m_bandwidth = m_bandwidth;
    copy->m_addedRe = m_addedRe;
    return copy;
}
