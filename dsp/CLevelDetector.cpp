#include "dsp/CLevelDetector.h"

namespace
{
// -ln(0.367): within the set time the distance to a new level shrinks to 36.7 %.
constexpr double kAnalogTimeConstant = 1.0023934841156006;
// ln(100): within the set time the distance shrinks to 1 %.
constexpr double kDigitalTimeConstant = 4.605170249938965;

float coefficient(double timeConstant, float time_ms, float sampleRate)
{
    const double samples = static_cast<double>(time_ms) * sampleRate * 0.001;
    // A zero time means no smoothing: the limit of the exponential, without dividing by 0.
    if (!(samples > 0.0))
        return 0.0f;
    return static_cast<float>(std::exp(-timeConstant / samples));
}
} // namespace

void CLevelDetector::init(float sampleRate, bool analogTC, unsigned detectMode, float attack_ms,
                          float release_ms, bool logOutput)
{
    m_fSampleRate = sampleRate;
    m_bAnalogTC = analogTC;
    m_uDetectMode = detectMode;
    m_fAttack_ms = attack_ms;
    m_fRelease_ms = release_ms;
    m_bLogOutput = logOutput;
    m_fEnvelope = 0.0f;
    const double t = analogTC ? kAnalogTimeConstant : kDigitalTimeConstant;
    m_fAttackCoeff = coefficient(t, attack_ms, sampleRate);
    m_fReleaseCoeff = coefficient(t, release_ms, sampleRate);
}
