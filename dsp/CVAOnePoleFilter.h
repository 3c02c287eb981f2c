#pragma once

#include "dsp/CFilter.h"

// Virtual-analog one-pole: a trapezoidal (bilinear, zero-delay-feedback) integrator giving
// a low-pass and its complementary high-pass. Alone it is a 6 dB/octave filter; as a ladder
// stage its input, feedback and drive weights are set by the enclosing ladder.
class CVAOnePoleFilter final : public CFilter
{
public:
    CVAOnePoleFilter() { m_uFilterType = kSemLpf2; }

    double processSample(double x) override;
    void reset() override;
    void derive() override;

    // The stage's contribution to the enclosing ladder's feedback sum.
    double feedbackOutput() const
    {
        return m_dFeedbackScale * (m_dState + m_dFeedbackInputGain * m_dFeedbackInput);
    }

    double m_dStageGain = 1.0;
    double m_dFeedbackScale = 0.0;
    double m_dInputGain = 1.0;
    double m_dFeedbackInputGain = 0.0;
    double m_dFeedbackMix = 0.0;
    double m_dDriveScale = 1.0;
    double m_dFeedbackInput = 0.0;
    double m_dState = 0.0;
};

inline double CVAOnePoleFilter::processSample(double x)
{
    // Only the low-pass and high-pass indices belong to a stage; others leave it untouched.
    if (m_uFilterType > kSemHpf2)
        return x;

    const double u = m_dInputGain * x + m_dFeedbackInput + m_dFeedbackMix * feedbackOutput();
    const double v = (m_dDriveScale * u - m_dState) * m_dStageGain;
    const double lp = v + m_dState;
    m_dState = v + lp;
    return m_uFilterType == kSemLpf2 ? lp : u - lp;
}
