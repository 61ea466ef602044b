/*
 * Converts the feedback gain between its stored linear factor and decibels, with -100 dB standing
 * for factor 0.
 */
#include "PressureControl.h"
#include "Tools.h"

namespace {
constexpr float kFeedbackOffDb = -100.0f;
}

float PressureControl::FeedBackGain() const
{
    // Zero has no logarithm.
    if (m_feedBackGainLin == 0.0f)
        return kFeedbackOffDb;
    return Tools().LinTodB(m_feedBackGainLin);
}

void PressureControl::setFeedBackGain(float v)
{
    // -100 stores 0, while -20 stores 0.1.
    if (v <= kFeedbackOffDb)
        m_feedBackGainLin = 0.0f;
    else
        m_feedBackGainLin = Tools().dBToLin(v);
}

std::shared_ptr<PressureControl> PressureControl::Clone() const
{
    auto copy = std::make_shared<PressureControl>();
    copy->m_bandwidth = m_bandwidth;
    // Copied as a factor, which avoids rounding through decibels.
    copy->m_feedBackGainLin = m_feedBackGainLin;
    copy->m_slope = m_slope;
    return copy;
}
