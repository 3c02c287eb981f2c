#include "dsp/CFilter.h"

#include "dsp/SynthMath.h"

#include <cmath>

namespace
{
// Fraction of the sample rate the pre-warp may reach: 18000 Hz is below it from 40 kHz up;
// at lower host rates it keeps tan() finite and the integrators stable.
constexpr double kMaxCutoffToSampleRate = 0.45;
} // namespace

void CFilter::setSampleRate(double sampleRate)
{
    m_dSampleRate = sampleRate;
}

void CFilter::derive()
{
    setResonanceControl(m_dResonanceControl);

    const double cutoff = m_dCutoffControl * semitonesToRatio(m_dCutoffMod);
    // Written so that a NaN cutoff lands on the lower limit instead of passing through.
    m_dCutoff =
        cutoff > kMaxCutoffHz ? kMaxCutoffHz : (cutoff >= kMinCutoffHz ? cutoff : kMinCutoffHz);
}

double CFilter::prewarpedGain() const
{
    double ratio = m_dCutoff / m_dSampleRate;
    // A negative or NaN rate closes the filter and a zero rate opens it: never NaN coefficients.
    if (!(ratio > 0.0))
        ratio = 0.0;
    else if (ratio > kMaxCutoffToSampleRate)
        ratio = kMaxCutoffToSampleRate;
    return std::tan(M_PI * ratio);
}

double CFilter::limitedResonanceControl(double control)
{
    if (control > kMaxResonanceControl)
        return kMaxResonanceControl;
    return control >= kMinResonanceControl ? control : kMinResonanceControl;
}
