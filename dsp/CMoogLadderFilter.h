#pragma once

#include "dsp/CFilter.h"
#include "dsp/CVAOnePoleFilter.h"
#include "dsp/SynthMath.h"

// Four-pole transistor ladder: four trapezoidal one-pole stages in series with a global
// feedback loop solved without a unit delay. Its six responses are mixes of the ladder
// input and the four stage outputs, one row of weights per type.
class CMoogLadderFilter final : public CFilter
{
public:
    CMoogLadderFilter();

    double processSample(double x) override;
    void reset() override;
    void setResonanceControl(double control) override;
    void derive() override;

    CVAOnePoleFilter m_stage1;
    CVAOnePoleFilter m_stage2;
    CVAOnePoleFilter m_stage3;
    CVAOnePoleFilter m_stage4;
    double m_dResonanceGain = 0.0;
    double m_dLoopGain = 0.0;
    double m_dInputScale = 1.0;
    // All 0 until the first update, so an untouched ladder is silent.
    double m_dMixInput = 0.0;
    double m_dMixStage1 = 0.0;
    double m_dMixStage2 = 0.0;
    double m_dMixStage3 = 0.0;
    double m_dMixStage4 = 0.0;
    // The low-passes take one stage alone (0 when the mix needs the full sum): the sum would
    // add only zeros to it, and a stage's output is never -0.
    int m_nOnlyStage = 0;
};

inline double CMoogLadderFilter::processSample(double x)
{
    const double k = m_dResonanceGain;
    const double sigma = m_stage1.plainFeedbackOutput() + m_stage2.plainFeedbackOutput() +
                         m_stage3.plainFeedbackOutput() + m_stage4.plainFeedbackOutput();
    double u = ((m_dAuxControl * k + 1.0) * x - k * sigma) * m_dInputScale;
    if (m_uNonlinear == 1)
        u = softSaturate(static_cast<float>(u * m_dSaturation * 0.75));

    const double y1 = m_stage1.plainLowpass(u);
    const double y2 = m_stage2.plainLowpass(y1);
    const double y3 = m_stage3.plainLowpass(y2);
    const double y4 = m_stage4.plainLowpass(y3);
    if (m_nOnlyStage == 4)
        return y4;
    if (m_nOnlyStage == 2)
        return y2;
    return m_dMixInput * u + m_dMixStage1 * y1 + m_dMixStage2 * y2 + m_dMixStage3 * y3 +
           m_dMixStage4 * y4;
}
