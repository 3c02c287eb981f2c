#pragma once

#include "dsp/COscillator.h"
#include "dsp/SynthMath.h"

#include <cmath>

// Quasi-band-limited audio oscillator. Sawtooth edges are smoothed by adding a tabulated
// band-limited step residual over a few samples around each wrap; triangles are the scaled
// first difference of a parabola whose sign flips every cycle; the pulse is the difference of
// two corrected sawtooths a pulse width apart.
class CQBLimitedOscillator final : public COscillator
{
public:
    // Waveform indices, in the order of the synth's waveform list. Persisted in presets and
    // host state: never renumber.
    enum Waveform : unsigned int
    {
        SAW1 = 0,
        TRIFOLD = 1,
        SINEFOLD = 2,
        TRI = 3,
        SQUARE = 4,
        SINE = 5,
        NOISE = 6,
        SAW2 = 7,
        SAW3 = 8,
        PNOISE = 9,
    };
    static constexpr unsigned int kWaveformCount = 10;

    CQBLimitedOscillator() { onPitchDerived(); }

    void start() override;
    void stop() override;
    double render(double* pQuadOut) override;
    // Besides the shared reset, puts the sawtooths and TRI at mid-cycle so they start at 0.
    void reset() override;

    bool m_bNormalizeTriangle = true;
    double m_dTriangleLimit = 0.95;
    double m_dFoldThreshold = 0.5;

protected:
    void onPitchDerived() override;

private:
    // A sawtooth value with its edge smoothed: the band-limited step residual near the wrap.
    double correctedSaw(double naive, double phase) const;
    double edgeCorrectedSaw(double naive, double phase) const;
    // Above an eighth of the sample rate the 4-sample kernel would overlap the next edge.
    static constexpr double kWideKernelMaxFraction = 0.125;
    static constexpr double kWideKernelPoints = 4.0;
    // Where the residual may be non-zero, from the pitch: everywhere, or below m_dEdgeSpan
    // and above m_dEdgeFrom.
    bool m_bEdgeEverywhere = false;
    double m_dEdgeSpan = 0.0;
    double m_dEdgeFrom = 1.0;
    double triangle(bool wrapped, double phase);
    double square(double phase) const;
    double sineFold(double phase) const;
};

inline double CQBLimitedOscillator::correctedSaw(double naive, double phase) const
{
    // Most samples lie away from the edge, where the residual is 0: that test stays inline,
    // the correction itself does not.
    if (!m_bEdgeEverywhere && !(phase > m_dEdgeFrom) && !(phase < m_dEdgeSpan))
        return naive + 0.0;
    return edgeCorrectedSaw(naive, phase);
}

inline double CQBLimitedOscillator::triangle(bool wrapped, double phase)
{
    if (wrapped)
        m_dTriSign = -m_dTriSign;
    const double bipolar = 2.0 * phase - 1.0;
    const double parabola = m_dTriSign * (1.0 - bipolar * bipolar);
    const double delta = parabola - m_dTriPrevious;
    m_dTriPrevious = parabola;
    // The difference scales with the increment; at a zero frequency (or an increment of one
    // cycle) there is no slope to normalise, so the result is 0 rather than a division by 0.
    // Multiplied before dividing, as designed: the other rounding moves samples that land on a
    // fold threshold across it.
    const double denominator = 8.0 * m_dFrequency * (1.0 - m_dPhaseInc);
    if (denominator == 0.0)
        return 0.0;
    const double scaled = delta * m_dSampleRate / denominator;
    return std::isfinite(scaled) ? scaled : 0.0;
}

inline double CQBLimitedOscillator::square(double phase) const
{
    const double w = m_dPulseWidth / 100.0;
    double second;
    if (m_dPhaseInc > 0.0)
    {
        second = phase + w;
        if (second >= 1.0)
            second -= 1.0;
    }
    else
    {
        second = phase - w;
        if (m_dPhaseInc < 0.0 && second <= 0.0)
            second += 1.0;
    }
    const double a = correctedSaw(2.0 * phase - 1.0, phase);
    const double b = correctedSaw(2.0 * second - 1.0, second);
    return (0.5 * a - 0.5 * b) / (w < 0.5 ? 1.0 - w : w);
}

inline double CQBLimitedOscillator::sineFold(double phase) const
{
    constexpr double kFoldGain = 1.5;
    const double h = m_dFoldThreshold;
    double s = parabolicSine(phase);
    if (s > h && s > 0.0)
        s = (s - ((h + s) - h)) * kFoldGain;
    if (s < -h && s < 0.0)
        s = (s + h) * kFoldGain;
    return s;
}

KORVANE_FORCE_INLINE double CQBLimitedOscillator::render(double* pQuadOut)
{
    constexpr double kTanhOneAndHalf = 0.9051482536448664;
    constexpr double kBend = 1.5;

    if (!m_bRunning)
        return 0.0;
    const double inc = m_dPhaseInc;
    bool wrapped = false;
    if (inc > 0.0 && m_dPhase >= 1.0)
    {
        m_dPhase -= 1.0;
        wrapped = true;
    }
    else if (inc < 0.0 && m_dPhase <= 0.0)
    {
        m_dPhase += 1.0;
        wrapped = true;
    }
    // floor rather than a loop: any phase modulation depth costs the same.
    double phase = m_dPhase + m_dPhaseModInput;
    if (phase >= 1.0 || phase < 0.0)
    {
        phase -= std::floor(phase);
        if (phase >= 1.0) // a tiny negative phase rounds up to exactly 1
            phase = 0.0;
    }

    double out = 0.0;
    switch (m_uWaveform)
    {
    case SAW1:
        out = correctedSaw(2.0 * phase - 1.0, phase);
        break;
    case TRIFOLD:
    {
        const double h = m_dFoldThreshold;
        out = triangle(wrapped, phase);
        if (out > h && out > 0.0)
            out = out - ((h + out) - h);
        if (out < -h && out < 0.0)
            out = out + h;
        break;
    }
    case SINEFOLD:
        out = sineFold(phase);
        break;
    case TRI:
        out = triangle(wrapped, phase);
        if (m_bNormalizeTriangle)
            out = clipNormalize(out, m_dTriangleLimit);
        break;
    case SQUARE:
        out = square(phase);
        break;
    case SINE:
        out = parabolicSine(phase);
        break;
    case NOISE:
        out = whiteNoise();
        break;
    case SAW2:
        out = correctedSaw(2.0 * std::tanh(kBend * phase) / kTanhOneAndHalf - 1.0, phase);
        break;
    case SAW3:
        out = correctedSaw(std::tanh(kBend * (2.0 * phase - 1.0)) / kTanhOneAndHalf, phase);
        break;
    case PNOISE:
        out = pseudoNoiseStep(m_uNoiseRegister);
        break;
    default:
        break;
    }

    // TRI runs its parabola at twice the rate so that a sign flip marks each half period.
    m_dPhase += m_uWaveform == TRI ? 2.0 * inc : inc;
    out *= m_dAmplitude * m_dAmpModInput;
    if (pQuadOut)
        *pQuadOut = out;
    return out;
}
