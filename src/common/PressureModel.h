#pragma once
// The pressure model of a TAVO channel: an impedance control and a pressure
// control. The properties store the object they are given; Clone shares
// nothing and fails with CommonError (ObjectNotSet) when a control is null.
#include "ImpedanceControl.h"
#include "PressureControl.h"

#include <memory>

class PressureModel
{
public:
    PressureModel() = default;
    PressureModel(const PressureModel &) = delete;
    PressureModel &operator=(const PressureModel &) = delete;

    std::shared_ptr<ImpedanceControl> ImpedanceCtrl() const { return m_impedanceCtrl; }
    void setImpedanceCtrl(std::shared_ptr<ImpedanceControl> v) { m_impedanceCtrl = std::move(v); }
    std::shared_ptr<PressureControl> PressureCtrl() const { return m_pressureCtrl; }
    void setPressureCtrl(std::shared_ptr<PressureControl> v) { m_pressureCtrl = std::move(v); }
    std::shared_ptr<PressureModel> Clone() const;

private:
    std::shared_ptr<ImpedanceControl> m_impedanceCtrl = std::make_shared<ImpedanceControl>();
    std::shared_ptr<PressureControl> m_pressureCtrl = std::make_shared<PressureControl>();
};
