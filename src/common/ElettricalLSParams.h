#pragma once
// Electrical equivalents of a loudspeaker's moving mass, compliance and
// mechanical losses. The defaults match the electro-mechanical defaults
// (Mms/Bl², Cms·Bl², Bl²/Rms); nothing keeps the two sets in step afterwards.
#include <memory>

class ElettricalLSParams
{
public:
    ElettricalLSParams() = default;
    ElettricalLSParams(const ElettricalLSParams &) = delete;
    ElettricalLSParams &operator=(const ElettricalLSParams &) = delete;

    std::shared_ptr<ElettricalLSParams> Clone() const;
    // Capacitance equivalent to the moving mass, F.
    float Cmes() const { return m_cmes; }
    void setCmes(float v) { m_cmes = v; }
    // Inductance equivalent to the compliance, H.
    float Lces() const { return m_lces; }
    void setLces(float v) { m_lces = v; }
    // Resistance equivalent to the mechanical losses, ohm.
    float Res() const { return m_res; }
    void setRes(float v) { m_res = v; }

private:
    float m_cmes = 0.00143739f;
    float m_lces = 0.02222369f;
    float m_res = 25.901731f;
};
