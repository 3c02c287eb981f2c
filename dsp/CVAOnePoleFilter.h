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

    // A ladder's stages are always low-passes: processSample without the type tests.
    double lowpass(double x)
    {
        const double u = m_dInputGain * x + m_dFeedbackInput + m_dFeedbackMix * feedbackOutput();
        return integrate(m_dDriveScale * u);
    }

    // For a stage fed by its input alone (input gain and drive 1, no feedback input or mix):
    // the same numbers as lowpass and feedbackOutput with the idle terms left out. The state
    // never holds -0 (it starts at +0 and a sum of opposites is +0), so adding the terms' +0
    // changes nothing, and a -0 input only flips the sign of a zero v, which lp absorbs.
    double plainLowpass(double x) { return integrate(x); }
    // plainLowpass for a stage with a drive of its own.
    double drivenLowpass(double x) { return integrate(m_dDriveScale * x); }
    double plainFeedbackOutput() const { return m_dFeedbackScale * m_dState; }

    double m_dStageGain = 1.0;
    double m_dFeedbackScale = 0.0;
    double m_dInputGain = 1.0;
    double m_dFeedbackInputGain = 0.0;
    double m_dFeedbackMix = 0.0;
    double m_dDriveScale = 1.0;
    double m_dFeedbackInput = 0.0;
    double m_dState = 0.0;

private:
    // The trapezoidal integrator: the low-pass output from the driven input.
    double integrate(double driven)
    {
        const double v = (driven - m_dState) * m_dStageGain;
        const double lp = v + m_dState;
        m_dState = v + lp;
        return lp;
    }
};

inline double CVAOnePoleFilter::processSample(double x)
{
    // Only the low-pass and high-pass indices belong to a stage; others leave it untouched.
    if (m_uFilterType > kSemHpf2)
        return x;

    const double u = m_dInputGain * x + m_dFeedbackInput + m_dFeedbackMix * feedbackOutput();
    const double lp = integrate(m_dDriveScale * u);
    return m_uFilterType == kSemLpf2 ? lp : u - lp;
}
