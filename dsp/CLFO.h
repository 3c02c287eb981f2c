#pragma once

#include "dsp/COscillator.h"
#include "dsp/SynthMath.h"

#include <climits>
#include <cmath>
#include <cstdint>

// Low-frequency modulation source: eight shapes read from the shared oscillator phase, with
// restart-per-note, one-cycle-per-note and free-running modes. The sample-and-hold shapes
// draw a new random value about once per cycle.
class CLFO final : public COscillator
{
public:
    // Shape indices, in the order of the synth's list "sine,usaw,dsaw,tri,square,expo,rsh,qrsh".
    // Persisted in presets and host state: never renumber.
    enum Shape : unsigned int
    {
        kSine = 0,
        kUpSaw = 1,
        kDownSaw = 2,
        kTriangle = 3,
        kSquare = 4,
        kExpo = 5,
        kRandomHold = 6,
        kPseudoRandomHold = 7,
    };

    // Modes, in the order of the synth's list "sync,shot,free". Persisted: never renumber.
    enum Mode : unsigned int
    {
        kSync = 0,
        kShot = 1,
        kFree = 2,
    };

    // Note-on: sync and shot restart from phase 0; free resumes where stop left it.
    void start() override;
    void stop() override;
    // One value per sample; pQuadOut, if given, receives the shape a quarter cycle ahead.
    double render(double* pQuadOut) override;
    // Moves on by frames samples exactly as render does, without working out the values: for
    // an LFO whose output nothing reads.
    void skip(uint32_t frames);

private:
    // Wraps the phase and steps it; the phase to render is the one before the step. False
    // when a one-cycle LFO just ended.
    bool beginSample(double& phase);
    // The same on a phase held elsewhere; false, and no step, when a one-cycle LFO ends.
    static bool advance(double& phase, double inc, bool oneShot, double& rendered);
    bool holdsValue() const
    {
        return m_uWaveform == kRandomHold || m_uWaveform == kPseudoRandomHold;
    }
    double shape(double phase, bool oneShot) const;
    double sampleAndHold();
};

inline double CLFO::shape(double phase, bool oneShot) const
{
    // The expo curve is 1 up to this phase, where -log10 reaches 2.4 and the log branch
    // also gives 1; it then falls to 0 at the end of the cycle.
    constexpr double kExpoFlatPhase = 0.00398107;
    constexpr double kExpoScale = -0.4166666666666667; // -1/2.4

    switch (m_uWaveform)
    {
    case kSine:
        return parabolicSine(phase);
    case kUpSaw:
        return oneShot ? phase - 1.0 : 2.0 * phase - 1.0;
    case kDownSaw:
        return oneShot ? -(phase - 1.0) : -(2.0 * phase - 1.0);
    case kTriangle:
    {
        const double tri = 2.0 * std::fabs(2.0 * phase - 1.0) - 1.0;
        return oneShot ? 0.5 * tri + 0.5 : tri;
    }
    case kSquare:
        return m_dPulseWidth / 100.0 < phase ? -1.0 : 1.0;
    case kExpo:
        return phase <= kExpoFlatPhase ? 1.0 : kExpoScale * std::log10(phase);
    case kRandomHold:
    case kPseudoRandomHold:
        return m_dHeldValue;
    default:
        return 0.0;
    }
}

inline double CLFO::sampleAndHold()
{
    if (m_nHoldCounter < 0)
    {
        m_nHoldCounter = 1;
    }
    else
    {
        // A backwards-running LFO has the same cycle length; a rate of 0 holds for ever.
        const double samplesPerCycle = m_dSampleRate / std::fabs(m_dFrequency);
        if (!(m_nHoldCounter > samplesPerCycle))
        {
            // Saturate so an endless hold cannot overflow the counter.
            if (m_nHoldCounter < INT_MAX)
                ++m_nHoldCounter;
            return m_dHeldValue;
        }
        // The fraction of the cycle length is dropped at each draw.
        m_nHoldCounter = static_cast<int>(m_nHoldCounter - samplesPerCycle);
    }
    m_dHeldValue = m_uWaveform == kRandomHold ? whiteNoise() : pseudoNoiseStep(m_uNoiseRegister);
    ++m_nHoldCounter;
    return m_dHeldValue;
}

inline bool CLFO::advance(double& phase, double inc, bool oneShot, double& rendered)
{
    bool wrapped = false;
    if (inc > 0.0 && phase >= 1.0)
    {
        phase -= 1.0;
        wrapped = true;
    }
    else if (inc < 0.0 && phase <= 0.0)
    {
        phase += 1.0;
        wrapped = true;
    }
    // One cycle per note: the wrap ends it.
    if (wrapped && oneShot)
        return false;
    rendered = phase;
    phase += inc;
    return true;
}

inline bool CLFO::beginSample(double& phase)
{
    if (advance(m_dPhase, m_dPhaseInc, m_uLfoMode == kShot, phase))
        return true;
    m_bRunning = false;
    return false;
}

inline double CLFO::render(double* pQuadOut)
{
    constexpr double kQuarterCycle = 0.25;

    double phase = 0.0;
    if (!m_bRunning || !beginSample(phase))
    {
        if (pQuadOut)
            *pQuadOut = 0.0;
        return 0.0;
    }
    const bool oneShot = m_uLfoMode == kShot;
    const double value = holdsValue() ? sampleAndHold() : shape(phase, oneShot);

    const double gain = m_dAmplitude * m_dAmpModInput;
    if (pQuadOut)
    {
        double quadPhase = phase + kQuarterCycle;
        if (quadPhase >= 1.0)
            quadPhase -= 1.0;
        *pQuadOut = shape(quadPhase, oneShot) * gain;
    }
    return value * gain;
}

inline void CLFO::skip(uint32_t frames)
{
    if (!m_bRunning)
        return;
    double phase = 0.0;
    if (holdsValue())
    {
        // The held shapes draw their values as they go: the draws must happen all the same.
        for (uint32_t n = 0; n < frames && m_bRunning; ++n)
            if (beginSample(phase))
                sampleAndHold();
        return;
    }
    // Only the phase moves: it stays in a register for the run.
    double at = m_dPhase;
    const double inc = m_dPhaseInc;
    const bool oneShot = m_uLfoMode == kShot;
    for (uint32_t n = 0; n < frames; ++n)
        if (!advance(at, inc, oneShot, phase))
        {
            m_bRunning = false;
            break;
        }
    m_dPhase = at;
}
