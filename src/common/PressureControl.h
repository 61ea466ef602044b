#pragma once
// Pressure control of a TAVO pressure model. The feedback gain is kept as a
// linear factor; FeedBackGain is its decibel view, where -100 dB and anything
// below it mean that the feedback is off (factor 0).
#include <memory>

class PressureControl
{
public:
    PressureControl() = default;
    PressureControl(const PressureControl &) = delete;
    PressureControl &operator=(const PressureControl &) = delete;

    // Hz.
    float Bandwidth() const { return m_bandwidth; }
    void setBandwidth(float v) { m_bandwidth = v; }
    // Stored and copied as it is.
    float Slope() const { return m_slope; }
    void setSlope(float v) { m_slope = v; }
    // -100 while the factor is 0, else the factor in dB. Throws CommonError
    // (InvalidArgument) while the factor is negative.
    float FeedBackGain() const;
    // -100 or less switches the feedback off; above it the factor becomes
    // 10^(v/20). Throws CommonError (Overflow) when that factor does not fit a
    // float, leaving the factor as it was.
    void setFeedBackGain(float v);
    std::shared_ptr<PressureControl> Clone() const;
    float FeedBackGainLin() const { return m_feedBackGainLin; }
    void setFeedBackGainLin(float v) { m_feedBackGainLin = v; }

private:
    float m_bandwidth = 0.0f;
    float m_slope = 6.0f;
    float m_feedBackGainLin = 0.0f;
};
