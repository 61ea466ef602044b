/*
 * Clones the electro-mechanical parameters by copying the four stored values, with no conversion
 * between them.
 */
#include "ElettroMechanicalLSParams.h"

std::shared_ptr<ElettroMechanicalLSParams> ElettroMechanicalLSParams::Clone() const
{
    auto copy = std::make_shared<ElettroMechanicalLSParams>();
    copy->m_bl = m_bl;
    copy->m_cms = m_cms;
    copy->m_mms = m_mms;
    copy->m_rms = m_rms;
    return copy;
}
