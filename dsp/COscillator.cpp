#include "dsp/COscillator.h"

#include "dsp/SynthMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMaxFrequency_Hz = 20480.0;
constexpr double kMinPulseWidth_pct = 2.0;
constexpr double kMaxPulseWidth_pct = 98.0;
// A full-scale pulse width modulation input of +-1 moves the width by this many points.
constexpr double kPwmDepth_pct = 48.0;
// LFO shapes that only make sense free-running (sample and hold), and the free mode.
constexpr unsigned int kFirstHeldShape = 6;
constexpr unsigned int kLastHeldShape = 7;
constexpr unsigned int kFreeLfoMode = 2;
} // namespace

COscillator::COscillator() : m_uNoiseRegister(pseudoNoiseSeed()) {}

void COscillator::setSampleRate(double sampleRate)
{
    // A zero, negative or non-finite rate would make every increment infinite or NaN.
    if (std::isfinite(sampleRate) && sampleRate > 0.0)
        m_dSampleRate = sampleRate;
}

void COscillator::reset()
{
    m_dPhase = 0.0;
    m_dTriSign = -1.0;
    m_dTriPrevious = 0.0;
    m_uNoiseRegister = pseudoNoiseSeed();
    m_nHoldCounter = -1;
    m_dHeldValue = 0.0;
    m_dAmpModInput = 1.0;
    m_dPitchMod = 0.0;
    m_dPitchBend = 0.0;
    m_dPhaseModInput = 0.0;
    m_dPwmInput = 0.0;
}

void COscillator::update()
{
    // The pow behind the frequency only when a pitch input moved.
    if (m_pitchFrom.changed({m_dPitchMod, m_dPitchBend, static_cast<double>(m_nOctave),
                             static_cast<double>(m_nSemitones), static_cast<double>(m_nCents),
                             m_dBaseFreq, m_dFreqRatio, m_dSampleRate}))
    {
        const double semitones =
            m_dPitchMod + m_dPitchBend + 12.0 * m_nOctave + m_nSemitones + m_nCents / 100.0;
        m_dFrequency = std::clamp(m_dBaseFreq * m_dFreqRatio * semitonesToRatio(semitones),
                                  -kMaxFrequency_Hz, kMaxFrequency_Hz);
        m_dPhaseInc = m_dFrequency / m_dSampleRate;
    }
    m_dPulseWidth = std::clamp(m_dPulseWidthControl + kPwmDepth_pct * m_dPwmInput,
                               kMinPulseWidth_pct, kMaxPulseWidth_pct);
    if (m_uWaveform >= kFirstHeldShape && m_uWaveform <= kLastHeldShape)
        m_uLfoMode = kFreeLfoMode;
}
