#include "dsp/CDiodeLadderFilter.h"

#include <initializer_list>

CDiodeLadderFilter::CDiodeLadderFilter()
{
    // Not a diode type, so the filter stays out of the path until the synth sets 3 or 10.
    m_uFilterType = 6;
    reset();
}

void CDiodeLadderFilter::reset()
{
    for (CVAOnePoleFilter* stage : {&m_stage1, &m_stage2, &m_stage3, &m_stage4})
        stage->reset();
}

void CDiodeLadderFilter::setResonanceControl(double control)
{
    m_dResonanceGain = (limitedResonanceControl(control) - 1.0) * 17.0 / 9.0;
}

void CDiodeLadderFilter::derive()
{
    CFilter::derive();
    const double g = prewarpedGain();
    const double h = 0.5 * g;
    const double b = 1.0 + g;

    // Each stage is loaded by the next, so the gains are solved from stage 4 backwards.
    const double g4 = h / b;
    const double g3 = h / (b - g4 * h);
    const double g2 = h / (b - g3 * h);
    const double g1 = g / (b - g * g2);

    m_dLoopGain = g1 * g2 * g3 * g4;
    m_dTapGain1 = g2 * g3 * g4;
    m_dTapGain2 = g3 * g4;
    m_dTapGain3 = g4;
    m_dTapGain4 = 1.0;

    for (CVAOnePoleFilter* stage : {&m_stage1, &m_stage2, &m_stage3, &m_stage4})
        stage->m_dStageGain = g / b;

    m_stage1.m_dFeedbackScale = 1.0 / (b - g * g2);
    m_stage2.m_dFeedbackScale = 1.0 / (b - g3 * h);
    m_stage3.m_dFeedbackScale = 1.0 / (b - g4 * h);
    m_stage4.m_dFeedbackScale = 1.0 / b;

    m_stage1.m_dFeedbackInputGain = g;
    m_stage2.m_dFeedbackInputGain = h;
    m_stage3.m_dFeedbackInputGain = h;
    m_stage4.m_dFeedbackInputGain = 0.0;

    m_stage1.m_dInputGain = 1.0 + g1 * g2;
    m_stage2.m_dInputGain = 1.0 + g2 * g3;
    m_stage3.m_dInputGain = 1.0 + g3 * g4;
    m_stage4.m_dInputGain = 1.0;

    m_stage1.m_dFeedbackMix = g2;
    m_stage2.m_dFeedbackMix = g3;
    m_stage3.m_dFeedbackMix = g4;
    m_stage4.m_dFeedbackMix = 0.0;

    // The first stage sees the full input, the coupled ones half of it.
    m_stage1.m_dDriveScale = 1.0;
    m_stage2.m_dDriveScale = 0.5;
    m_stage3.m_dDriveScale = 0.5;
    m_stage4.m_dDriveScale = 0.5;
}
