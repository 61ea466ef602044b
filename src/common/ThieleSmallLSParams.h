#pragma once
// Thiele-Small parameters of a loudspeaker. Never transmitted: derived for the
// virtual loudspeaker from its electro-mechanical values
// (Tools::CalculateThieleSmall).
#include <memory>

class ThieleSmallLSParams
{
public:
    ThieleSmallLSParams() = default;
    ThieleSmallLSParams(const ThieleSmallLSParams &) = delete;
    ThieleSmallLSParams &operator=(const ThieleSmallLSParams &) = delete;

    // Electrical quality factor.
    float Qes() const { return m_qes; }
    void setQes(float v) { m_qes = v; }
    std::shared_ptr<ThieleSmallLSParams> Clone() const;
    // Mechanical quality factor.
    float Qms() const { return m_qms; }
    void setQms(float v) { m_qms = v; }
    // Resonance frequency, Hz.
    float Fs() const { return m_fs; }
    void setFs(float v) { m_fs = v; }
    // Total quality factor.
    float Qts() const { return m_qts; }
    void setQts(float v) { m_qts = v; }
    // Equivalent air volume, cubic metres.
    float Vas() const { return m_vas; }
    void setVas(float v) { m_vas = v; }

private:
    float m_qes = 0.0f;
    float m_qms = 0.0f;
    float m_fs = 0.0f;
    float m_qts = 0.0f;
    float m_vas = 0.0f;
};
