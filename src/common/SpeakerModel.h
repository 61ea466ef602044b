#pragma once
// A loudspeaker as a TAVO channel models it: the medium and reference
// constants and three parameter sets. The defaults are a loudspeaker in air.
//
// The set properties store the object they are given, so two models may share
// a set; Clone shares nothing. A set may be null; Clone then fails with
// CommonError (ObjectNotSet).
#include "ElettricalLSParams.h"
#include "ElettroMechanicalLSParams.h"
#include "ThieleSmallLSParams.h"

#include <memory>

class SpeakerModel
{
public:
    SpeakerModel() = default;
    SpeakerModel(const SpeakerModel &) = delete;
    SpeakerModel &operator=(const SpeakerModel &) = delete;

    std::shared_ptr<ThieleSmallLSParams> ThieleSmall() const { return m_thieleSmall; }
    void setThieleSmall(std::shared_ptr<ThieleSmallLSParams> v) { m_thieleSmall = std::move(v); }
    std::shared_ptr<SpeakerModel> Clone() const;
    std::shared_ptr<ElettroMechanicalLSParams> ElettroMechanical() const { return m_elettroMechanical; }
    void setElettroMechanical(std::shared_ptr<ElettroMechanicalLSParams> v) { m_elettroMechanical = std::move(v); }
    std::shared_ptr<ElettricalLSParams> Elettrical() const { return m_elettrical; }
    void setElettrical(std::shared_ptr<ElettricalLSParams> v) { m_elettrical = std::move(v); }

    // Effective radiating area of the cone, m².
    float Sd() const { return m_sd; }
    void setSd(float v) { m_sd = v; }
    // Voice-coil resistance, ohm.
    float Re() const { return m_re; }
    void setRe(float v) { m_re = v; }
    // Speed of sound in the medium, m/s.
    float SoundSpeed() const { return m_soundSpeed; }
    void setSoundSpeed(float v) { m_soundSpeed = v; }
    // Density of the medium, kg/m³.
    float RoMediumDensity() const { return m_roMediumDensity; }
    void setRoMediumDensity(float v) { m_roMediumDensity = v; }
    // Reference sound pressure level, dB.
    float RefSpl() const { return m_refSpl; }
    void setRefSpl(float v) { m_refSpl = v; }
    // Reference efficiency, percent.
    float RefEffNo() const { return m_refEffNo; }
    void setRefEffNo(float v) { m_refEffNo = v; }

private:
    std::shared_ptr<ThieleSmallLSParams> m_thieleSmall = std::make_shared<ThieleSmallLSParams>();
    std::shared_ptr<ElettroMechanicalLSParams> m_elettroMechanical = std::make_shared<ElettroMechanicalLSParams>();
    std::shared_ptr<ElettricalLSParams> m_elettrical = std::make_shared<ElettricalLSParams>();
    float m_sd = 0.168f;
    float m_re = 0.74f;
    float m_soundSpeed = 345.0f;
    float m_roMediumDensity = 1.18f;
    float m_refSpl = 0.0f;
    float m_refEffNo = 0.0f;
};
