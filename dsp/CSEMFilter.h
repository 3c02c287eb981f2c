#pragma once

#include "dsp/CFilter.h"
#include "dsp/SynthMath.h"

// Two-pole state-variable filter after the SEM: two trapezoidal integrators in a
// zero-delay-feedback loop with low-pass, high-pass and band-pass outputs, and an optional
// soft saturator on the band-pass node that also bounds the resonance.
class CSEMFilter final : public CFilter
{
public:
    CSEMFilter()
    {
        m_uFilterType = kSemLpf2;
        m_dAuxControl = 0.5;
    }

    double processSample(double x) override;
    void reset() override;
    void setResonanceControl(double control) override;
    void derive() override;

    double m_dHpGain = 1.0;
    double m_dIntegratorGain = 1.0;
    double m_dDamping = 1.0;
    double m_dBpState = 0.0;
    double m_dLpState = 0.0;
};

inline double CSEMFilter::processSample(double x)
{
    // Indices of other models are not this filter's: pass the input through, state untouched.
    if (m_uFilterType > kSemBpf2)
        return x;

    const double hp = m_dHpGain * (x - m_dDamping * m_dBpState - m_dLpState);
    double bp = m_dIntegratorGain * hp + m_dBpState;
    if (m_uNonlinear == 1)
        bp = softSaturate(static_cast<float>(bp * m_dSaturation));
    const double lp = m_dIntegratorGain * bp + m_dLpState;
    m_dBpState = m_dIntegratorGain * hp + bp;
    m_dLpState = m_dIntegratorGain * bp + lp;

    switch (m_uFilterType)
    {
    case kSemHpf2:
        return hp;
    case kSemBpf2:
        return bp;
    default:
        return lp;
    }
}
