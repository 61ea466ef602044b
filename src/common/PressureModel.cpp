/*
 * Deep-copies a pressure model by cloning both of its controls.
 */
#include "PressureModel.h"
#include "CommonError.h"

std::shared_ptr<PressureModel> PressureModel::Clone() const
{
    // Both are checked before either is dereferenced or a copy is made.
    if (!m_impedanceCtrl || !m_pressureCtrl)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    auto copy = std::make_shared<PressureModel>();
    copy->m_impedanceCtrl = m_impedanceCtrl->Clone();
    copy->m_pressureCtrl = m_pressureCtrl->Clone();
    return copy;
}
