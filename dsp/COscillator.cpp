/*
 * Turns the pitch inputs into a frequency and a cycles-per-sample increment, and resets the state
 * the oscillator models share.
 */
#include "dsp/COscillator.h"

#include "dsp/SynthMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMaxFrequency_Hz = 20480.0;
} // namespace

COscillator::COscillator() : m_uNoiseRegister(pseudoNoiseSeed()) {}

void COscillator::setSampleRate(double sampleRate)
{
    // A zero, negative or non-finite rate would make every increment infinite or NaN.
    if (std::isfinite(sampleRate) && sampleRate > 0.0)
    {
        m_dSampleRate = sampleRate;
        // The increment still belongs to the old rate here; the next update sees the changed rate
        // and derives it again.
        onPitchDerived();
    }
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

void COscillator::derivePitch()
{
    // One octave, 7 semitones and 50 cents add up to 19.5 semitones.
    const double semitones =
        m_dPitchMod + m_dPitchBend + 12.0 * m_nOctave + m_nSemitones + m_nCents / 100.0;
    // Clamped on both sides because a negative ratio gives a negative frequency, which runs the
    // phase backwards.
    m_dFrequency = std::clamp(m_dBaseFreq * m_dFreqRatio * semitonesToRatio(semitones),
                              -kMaxFrequency_Hz, kMaxFrequency_Hz);
    m_dPhaseInc = m_dFrequency / m_dSampleRate;
    onPitchDerived();
}
