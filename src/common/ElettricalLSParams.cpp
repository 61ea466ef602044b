/*
 * Clones the electrical parameters by copying the three stored values into a new object.
 */
#include "ElettricalLSParams.h"

std::shared_ptr<ElettricalLSParams> ElettricalLSParams::Clone() const
{
    auto copy = std::make_shared<ElettricalLSParams>();
    copy->m_cmes = m_cmes;
    copy->m_lces = m_lces;
    copy->m_res = m_res;
    return copy;
}
