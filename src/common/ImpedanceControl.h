#pragma once
// Impedance control of a TAVO pressure model.
#include <memory>

class ImpedanceControl
{
public:
    ImpedanceControl() = default;
    ImpedanceControl(const ImpedanceControl &) = delete;
    ImpedanceControl &operator=(const ImpedanceControl &) = delete;

    // Hz.
    float Bandwidth() const { return m_bandwidth; }
    void setBandwidth(float v) { m_bandwidth = v; }
    // Resistance added to the loudspeaker's, ohm.
    float AddedRE() const { return m_addedRe; }
    void setAddedRE(float v) { m_addedRe = v; }
    std::shared_ptr<ImpedanceControl> Clone() const;

private:
    float m_bandwidth = 0.0f;
    float m_addedRe = 0.0f;
};
