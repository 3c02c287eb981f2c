#pragma once

#include "dsp/CFilter.h"
#include "dsp/CVAOnePoleFilter.h"
#include "dsp/SynthMath.h"

#include <cmath>

// Four-pole diode ladder: four coupled trapezoidal one-pole stages, each loaded by the one
// after it, with the global feedback loop solved without a unit delay. The output is the
// last stage at gain 4, either plain or truncated to steps of 1/32 for a bit-reduced sound.
class CDiodeLadderFilter final : public CFilter
{
public:
    CDiodeLadderFilter();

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
    double m_dTapGain1 = 0.0;
    double m_dTapGain2 = 0.0;
    double m_dTapGain3 = 0.0;
    double m_dTapGain4 = 0.0;
};

KORVANE_FORCE_INLINE double CDiodeLadderFilter::processSample(double x)
{
    // Until the synth picks one of the two diode types the filter is not in the signal path.
    if (m_uFilterType != kDiodeLpf4 && m_uFilterType != kBitrDiode)
        return x;

    // Each stage's feedback depends on the one after it, so walk back from stage 4, the one
    // fed by its input alone.
    const double s4 = m_stage4.plainFeedbackOutput();
    m_stage3.m_dFeedbackInput = s4;
    const double s3 = m_stage3.feedbackOutput();
    m_stage2.m_dFeedbackInput = s3;
    const double s2 = m_stage2.feedbackOutput();
    m_stage1.m_dFeedbackInput = s2;
    const double s1 = m_stage1.feedbackOutput();

    const double k = m_dResonanceGain;
    const double sigma = m_dTapGain1 * s1 + m_dTapGain2 * s2 + m_dTapGain3 * s3 + m_dTapGain4 * s4;
    double u = ((m_dAuxControl * k + 1.0) * x - k * sigma) / (1.0 + k * m_dLoopGain);
    if (m_uNonlinear == 1)
        u = softSaturate(static_cast<float>(u * m_dSaturation));

    const double y =
        m_stage4.drivenLowpass(m_stage3.lowpass(m_stage2.lowpass(m_stage1.lowpass(u))));
    if (m_uFilterType == kDiodeLpf4)
        return 4.0 * y;
    // 4y on a grid of 1/32, truncated towards zero; trunc instead of an int cast so a huge
    // value cannot overflow.
    return static_cast<float>(std::trunc(y * 4.0 * 32.0)) * 0.03125;
}
