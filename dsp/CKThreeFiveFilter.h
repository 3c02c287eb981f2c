#pragma once

#include "dsp/CFilter.h"
#include "dsp/CVAOnePoleFilter.h"
#include "dsp/SynthMath.h"

// Korg-35 style two-pole: a one-pole into a second one-pole whose output is fed back
// through a complementary one-pole (high-pass in the low-pass, low-pass in the high-pass
// response), the loop solved without a unit delay and optionally saturated.
class CKThreeFiveFilter final : public CFilter
{
public:
    CKThreeFiveFilter();

    double processSample(double x) override;
    void reset() override;
    void setResonanceControl(double control) override;
    void derive() override;

    CVAOnePoleFilter m_lpStage1;
    CVAOnePoleFilter m_lpStage2;
    CVAOnePoleFilter m_hpStage1;
    CVAOnePoleFilter m_hpStage2;
    double m_dInputScale = 0.0;
    double m_dResonanceGain = 0.01;
};

inline double CKThreeFiveFilter::processSample(double x)
{
    const double k = m_dResonanceGain;
    double y = 0.0;
    if (m_uFilterType == kK35Lpf)
    {
        const double y1 = m_lpStage1.processSample(x);
        const double sigma = m_lpStage2.feedbackOutput() + m_hpStage1.feedbackOutput();
        double u = (y1 + sigma) * m_dInputScale;
        if (m_uNonlinear == 1)
            u = softSaturate(static_cast<float>(u * m_dSaturation));
        y = k * m_lpStage2.processSample(u);
        m_hpStage1.processSample(y);
    }
    else if (m_uFilterType == kK35Hpf)
    {
        const double y1 = m_hpStage1.processSample(x);
        const double sigma = m_lpStage1.feedbackOutput() + m_hpStage2.feedbackOutput();
        y = k * (m_dInputScale * y1 + sigma);
        if (m_uNonlinear == 1)
            y = softSaturate(static_cast<float>(y * m_dSaturation));
        m_lpStage1.processSample(m_hpStage2.processSample(y));
    }
    else
    {
        // Not one of this model's types: it stays out of the path.
        return x;
    }
    // Undo the loop's resonance gain so the pass band stays at unity.
    return k > 0.0 ? y / k : y;
}
