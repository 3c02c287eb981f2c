#include "dsp/CKThreeFiveFilter.h"

#include <initializer_list>

CKThreeFiveFilter::CKThreeFiveFilter()
{
    // Not a Korg-35 type, so audio passes unchanged until the synth sets 11 or 12.
    m_uFilterType = 2;
    m_lpStage1.m_uFilterType = kSemLpf2;
    m_lpStage2.m_uFilterType = kSemLpf2;
    m_hpStage1.m_uFilterType = kSemHpf2;
    m_hpStage2.m_uFilterType = kSemHpf2;
    reset();
}

void CKThreeFiveFilter::reset()
{
    for (CVAOnePoleFilter* stage : {&m_lpStage1, &m_lpStage2, &m_hpStage1, &m_hpStage2})
        stage->reset();
}

void CKThreeFiveFilter::setResonanceControl(double control)
{
    m_dResonanceGain = (limitedResonanceControl(control) - 1.0) * 1.99 / 9.0 + 0.01;
}

void CKThreeFiveFilter::derive()
{
    CFilter::derive();
    const double g = prewarpedGain();
    const double stageGain = g / (1.0 + g);
    for (CVAOnePoleFilter* stage : {&m_lpStage1, &m_lpStage2, &m_hpStage1, &m_hpStage2})
        stage->m_dStageGain = stageGain;

    const double k = m_dResonanceGain;
    m_dInputScale = 1.0 / (1.0 - k * stageGain + k * stageGain * stageGain);

    // Only the loop of the selected response is rescaled; the other keeps its values.
    if (m_uFilterType == kK35Hpf)
    {
        m_hpStage2.m_dFeedbackScale = -stageGain / (1.0 + g);
        m_lpStage1.m_dFeedbackScale = 1.0 / (1.0 + g);
    }
    else if (m_uFilterType == kK35Lpf)
    {
        m_lpStage2.m_dFeedbackScale = (k - k * stageGain) / (1.0 + g);
        m_hpStage1.m_dFeedbackScale = -1.0 / (1.0 + g);
    }
}
