#pragma once

#include <cmath>

// Envelope follower giving a meter its ballistics: a one-pole smoother with separate attack
// and release coefficients over the peak, mean-square or RMS of its input, read linearly or
// as a normalised dB value.
class CLevelDetector
{
public:
    // The meters' control descriptors carry these values: never renumber.
    enum DetectMode : unsigned int
    {
        kPeak = 0,
        kMeanSquare = 1,
        kRms = 2,
    };

    // sampleRate is the rate at which detect is called; analogTC picks the 36.7 % convention
    // instead of 1 %. Restarts the envelope from 0.
    void init(float sampleRate, bool analogTC, unsigned detectMode, float attack_ms,
              float release_ms, bool logOutput);
    void reset() { m_fEnvelope = 0.0f; }

    // Feeds one value; returns the envelope (0..1), or its dB value mapped -60..0 dB -> 0..1.
    float detect(float x);

    unsigned int m_uDetectMode = kPeak;
    float m_fAttackCoeff = 0.0f;
    float m_fReleaseCoeff = 0.0f;
    float m_fAttack_ms = 0.0f;
    float m_fRelease_ms = 0.0f;
    float m_fSampleRate = 44100.0f;
    float m_fEnvelope = 0.0f;
    bool m_bAnalogTC = false;
    bool m_bLogOutput = false;
};

inline float CLevelDetector::detect(float x)
{
    constexpr float kSmallestNormal = 1.175494351e-38f;
    constexpr float kFloor_dB = -60.0f;

    x = std::fabs(x);
    if (m_uDetectMode == kMeanSquare || m_uDetectMode == kRms)
        x = x * x;
    const float coeff = x > m_fEnvelope ? m_fAttackCoeff : m_fReleaseCoeff;
    float e = x + coeff * (m_fEnvelope - x);
    if (std::fabs(e) > 0.0f && std::fabs(e) < kSmallestNormal)
        e = 0.0f;
    // Written so a NaN input lands on 0 instead of sticking in the envelope.
    m_fEnvelope = e > 0.0f ? (e < 1.0f ? e : 1.0f) : 0.0f;
    const float v = m_uDetectMode == kRms ? std::sqrt(m_fEnvelope) : m_fEnvelope;
    if (!m_bLogOutput)
        return v;
    if (v <= 0.0f)
        return 0.0f;
    float dB = 20.0f * std::log10(v);
    if (dB < kFloor_dB)
        dB = kFloor_dB;
    return (dB - kFloor_dB) / -kFloor_dB;
}
