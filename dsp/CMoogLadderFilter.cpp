#include "dsp/CMoogLadderFilter.h"

#include <array>
#include <initializer_list>

namespace
{
// Output weights of (input, y1, y2, y3, y4) for MG_LPF2 .. MG_BPF4.
constexpr std::array<std::array<double, 5>, 6> kMixByType = {{
    {0.0, 0.0, 1.0, 0.0, 0.0},   // MG_LPF2
    {0.0, 0.0, 0.0, 0.0, 1.0},   // MG_LPF4
    {1.0, -2.0, 1.0, 0.0, 0.0},  // MG_HPF2
    {0.0, 2.0, -2.0, 0.0, 0.0},  // MG_BPF2
    {1.0, -4.0, 6.0, -4.0, 1.0}, // MG_HPF4
    {0.0, 0.0, 4.0, -8.0, 4.0},  // MG_BPF4
}};
} // namespace

CMoogLadderFilter::CMoogLadderFilter()
{
    m_uFilterType = kMgLpf2;
    reset();
}

void CMoogLadderFilter::reset()
{
    for (CVAOnePoleFilter* stage : {&m_stage1, &m_stage2, &m_stage3, &m_stage4})
        stage->reset();
}

void CMoogLadderFilter::setResonanceControl(double control)
{
    m_dResonanceGain = (limitedResonanceControl(control) - 1.0) * 4.0 / 9.0;
}

void CMoogLadderFilter::derive()
{
    CFilter::derive();
    const double g = prewarpedGain();
    const double stageGain = g / (1.0 + g);

    // A stage's state reaches the loop through the gains of every stage after it, so the
    // scales run from 1/(1+g) at stage 4 to G^3/(1+g) at stage 1.
    double feedbackScale = 1.0 / (1.0 + g);
    for (CVAOnePoleFilter* stage : {&m_stage4, &m_stage3, &m_stage2, &m_stage1})
    {
        stage->m_dStageGain = stageGain;
        stage->m_dFeedbackScale = feedbackScale;
        feedbackScale *= stageGain;
    }

    m_dLoopGain = stageGain * stageGain * stageGain * stageGain;
    m_dInputScale = 1.0 / (1.0 + m_dResonanceGain * m_dLoopGain);

    // Types outside the six Moog responses get the four-pole low-pass.
    const bool known = m_uFilterType >= kMgLpf2 && m_uFilterType <= kMgBpf4;
    const auto& mix = kMixByType[known ? m_uFilterType - kMgLpf2 : kMgLpf4 - kMgLpf2];
    m_dMixInput = mix[0];
    m_dMixStage1 = mix[1];
    m_dMixStage2 = mix[2];
    m_dMixStage3 = mix[3];
    m_dMixStage4 = mix[4];
    const bool onlyStage2 = mix == kMixByType[kMgLpf2 - kMgLpf2];
    const bool onlyStage4 = mix == kMixByType[kMgLpf4 - kMgLpf2];
    m_nOnlyStage = onlyStage2 ? 2 : onlyStage4 ? 4 : 0;
}
