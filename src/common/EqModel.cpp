/*
 * Clones an equalizer model through its setters, an unassigned model code of 0 included.
 */
#include "EqModel.h"

std::shared_ptr<EqModel> EqModel::Clone() const
{
    auto copy = std::make_shared<EqModel>();
    copy->setDescription(m_description);
    copy->setQ(m_q);
    copy->setQBwMax(m_qBwMax);
    copy->setQBwMin(m_qBwMin);
    copy->setModelCode(m_modelCode);
    return copy;
}
