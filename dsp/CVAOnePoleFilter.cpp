/*
 * Clears the one-pole's memory and derives the gain integrate applies.
 */
#include "dsp/CVAOnePoleFilter.h"

void CVAOnePoleFilter::reset()
{
    m_dState = 0.0;
    m_dFeedbackInput = 0.0;
}

void CVAOnePoleFilter::derive()
{
    CFilter::derive();
    const double g = prewarpedGain();
    m_dStageGain = g / (1.0 + g);
}
