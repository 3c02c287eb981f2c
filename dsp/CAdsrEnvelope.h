#pragma once

#include "dsp/CInputMemo.h"

// Analog-style ADSR envelope. Each segment is a one-pole recursion that aims past its target
// (attack above 1, decay and release below theirs), so it curves like a charging capacitor
// and still reaches its target in finite time, where it is clamped.
class CAdsrEnvelope
{
public:
    // Values of m_uState.
    static constexpr unsigned kOff = 0;
    static constexpr unsigned kAttack = 1;
    static constexpr unsigned kDecay = 2;
    static constexpr unsigned kSustain = 3;
    static constexpr unsigned kRelease = 4;

    // Time constants: how far past its target each segment aims.
    static constexpr double kAttackTCO = 0.22313016014842982;    // exp(-1.5)
    static constexpr double kDecayTCO = 0.0070834089290521185;   // exp(-4.95)
    static constexpr double kReleaseTCO = 0.0070834089290521185; // exp(-4.95)

    // Each derives its segment's coefficient pair from the segment time, the sample rate and
    // the time constant; call after writing the time or the sample rate.
    void calculateAttack();
    void calculateDecay();
    void calculateRelease();

    // Stores the sustain level and rederives the segments that aim at it.
    void setSustain(double level);

    // State off, coefficients rederived; the output drops to 0 only if m_bResetToZero.
    void reset();

    // Note-on: restarts the attack, unless legato leaves a sounding envelope alone.
    void start();

    // Note-off: release, or straight to off when the output is already 0.
    void noteOff();

    // Advances one sample and returns the new output; pBiasedOut, if given, receives the
    // output minus the sustain level.
    double render(double* pBiasedOut = nullptr);

    bool m_bResetToZero = true;
    bool m_bLegato = false;
    double m_dSampleRate = 44100.0;
    double m_dEnvOutput = 0.0;

    // Pairs already derived for 1000 ms segments at 44100 Hz and sustain 1.
    double m_dAttackCoeff = 0.9999614199442752;
    double m_dAttackOffset = 4.718842973717134e-05;
    double m_dAttackTCO = kAttackTCO;
    double m_dDecayCoeff = 0.999887601363925;
    double m_dDecayOffset = 0.00011160247057265232;
    double m_dDecayTCO = kDecayTCO;
    double m_dReleaseCoeff = 0.999887601363925;
    double m_dReleaseOffset = -7.961655023872146e-07;
    double m_dReleaseTCO = kReleaseTCO;

    double m_dAttack_ms = 1000.0;
    double m_dDecay_ms = 1000.0;
    double m_dRelease_ms = 1000.0;
    double m_dSustain = 1.0;
    unsigned int m_uState = kOff;

private:
    // What each coefficient was derived from: every note-on and control change rederives.
    CInputMemo<3> m_attackFrom;
    CInputMemo<3> m_decayFrom;
    CInputMemo<3> m_releaseFrom;
};

inline double CAdsrEnvelope::render(double* pBiasedOut)
{
    switch (m_uState)
    {
    case kOff:
        if (m_bResetToZero)
            m_dEnvOutput = 0.0;
        break;
    case kAttack:
        m_dEnvOutput = m_dEnvOutput * m_dAttackCoeff + m_dAttackOffset;
        if (m_dEnvOutput >= 1.0 || m_dAttack_ms <= 0.0)
        {
            m_dEnvOutput = 1.0;
            m_uState = kDecay;
        }
        break;
    case kDecay:
        m_dEnvOutput = m_dEnvOutput * m_dDecayCoeff + m_dDecayOffset;
        if (m_dEnvOutput <= m_dSustain || m_dDecay_ms <= 0.0)
        {
            m_dEnvOutput = m_dSustain;
            m_uState = kSustain;
        }
        break;
    case kSustain:
        m_dEnvOutput = m_dSustain;
        break;
    case kRelease:
        m_dEnvOutput = m_dEnvOutput * m_dReleaseCoeff + m_dReleaseOffset;
        if (m_dEnvOutput <= 0.0 || m_dRelease_ms <= 0.0)
        {
            m_dEnvOutput = 0.0;
            m_uState = kOff;
        }
        break;
    default:
        break;
    }
    if (pBiasedOut)
        *pBiasedOut = m_dEnvOutput - m_dSustain;
    return m_dEnvOutput;
}
