#include "dsp/CSEMFilter.h"

void CSEMFilter::reset()
{
    m_dBpState = 0.0;
    m_dLpState = 0.0;
}

void CSEMFilter::setResonanceControl(double control)
{
    const double c = limitedResonanceControl(control);
    // With saturation driving the band-pass node the resonance range is kept low.
    if (m_dSaturation > 1.0)
        m_dQ = 0.25 * c;
    else
        m_dQ = (c - 1.0) * 24.5 / 9.0 + 0.5;
}

void CSEMFilter::derive()
{
    CFilter::derive();
    const double g = prewarpedGain();
    const double r = 1.0 / (2.0 * m_dQ);
    m_dHpGain = 1.0 / (1.0 + 2.0 * r * g + g * g);
    m_dIntegratorGain = g;
    m_dDamping = 2.0 * r + g;
}
