#pragma once
// Electro-mechanical parameters of a loudspeaker, SI units.
#include <memory>

class ElettroMechanicalLSParams
{
public:
    ElettroMechanicalLSParams() = default;
    ElettroMechanicalLSParams(const ElettroMechanicalLSParams &) = delete;
    ElettroMechanicalLSParams &operator=(const ElettroMechanicalLSParams &) = delete;

    std::shared_ptr<ElettroMechanicalLSParams> Clone() const;
    // Suspension compliance, m/N.
    float Cms() const { return m_cms; }
    void setCms(float v) { m_cms = v; }
    // Moving mass, kg.
    float Mms() const { return m_mms; }
    void setMms(float v) { m_mms = v; }
    // Mechanical resistance, kg/s.
    float Rms() const { return m_rms; }
    void setRms(float v) { m_rms = v; }
    // Force factor, T·m.
    float Bl() const { return m_bl; }
    void setBl(float v) { m_bl = v; }

private:
    float m_cms = 0.000066f;
    float m_mms = 0.484f;
    float m_rms = 13.0f;
    float m_bl = 18.35f;
};
