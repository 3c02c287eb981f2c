#pragma once

#include "dsp/CInputMemo.h"

#include <algorithm>

// Pitch, pulse-width and modulation state shared by the audio oscillators and the LFO. The
// owner writes the control and modulation members, calls update after pitch-related changes
// and render once per sample.
class COscillator
{
public:
    COscillator();
    virtual ~COscillator() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    // One sample; also written to pQuadOut when it is given.
    virtual double render(double* pQuadOut) = 0;
    // Non-positive or non-finite rates are ignored; the next update uses the rate.
    virtual void setSampleRate(double sampleRate);
    // Clears phase, triangle, hold and modulation state and reseeds the noise register;
    // frequency, controls and waveform stay.
    virtual void reset();
    // Recomputes frequency, phase increment and pulse width from the controls. Per sample
    // under modulation: the pow behind the frequency only runs when a pitch input moved.
    void update()
    {
        if (m_pitchFrom.changed({m_dPitchMod, m_dPitchBend, static_cast<double>(m_nOctave),
                                 static_cast<double>(m_nSemitones), static_cast<double>(m_nCents),
                                 m_dBaseFreq, m_dFreqRatio, m_dSampleRate}))
            derivePitch();
        updatePulseWidth();
    }
    // update for an owner that knows no pitch input but the modulation moved since the last one.
    void updatePitchModulation()
    {
        if (m_pitchFrom.firstChanged(m_dPitchMod))
            derivePitch();
        updatePulseWidth();
    }
    // The rest of update, for an owner that knows no pitch input changed since the last one.
    void updatePulseWidth()
    {
        m_dPulseWidth = std::clamp(m_dPulseWidthControl + kPwmDepth_pct * m_dPwmInput,
                                   kMinPulseWidth_pct, kMaxPulseWidth_pct);
        if (m_uWaveform >= kFirstHeldShape && m_uWaveform <= kLastHeldShape)
            m_uLfoMode = kFreeLfoMode;
    }

    bool m_bRunning = false;
    double m_dBaseFreq = 440.0;
    double m_dFreqRatio = 1.0;
    double m_dAmplitude = 1.0;
    double m_dPulseWidthControl = 50.0;
    double m_dPhase = 0.0;
    double m_dPhaseInc = 0.0;
    int m_nOctave = 0;
    int m_nSemitones = 0;
    int m_nCents = 0;
    unsigned int m_uWaveform = 0;
    unsigned int m_uLfoMode = 0;
    unsigned int m_uMidiNote = 0;
    double m_dSampleRate = 44100.0;
    double m_dFrequency = 440.0;
    double m_dPulseWidth = 50.0;
    unsigned int m_uNoiseRegister = 0;
    int m_nHoldCounter = -1;
    double m_dHeldValue = 0.0;
    double m_dTriSign = -1.0;
    double m_dTriPrevious = 0.0;
    double m_dPitchMod = 0.0;
    double m_dPitchBend = 0.0;
    double m_dPhaseModInput = 0.0;
    double m_dPwmInput = 0.0;
    double m_dAmpModInput = 1.0;

protected:
    // After m_dFrequency, m_dPhaseInc or m_dSampleRate changed: for what a model derives from
    // them outside the per-sample path.
    virtual void onPitchDerived() {}

private:
    static constexpr double kMinPulseWidth_pct = 2.0;
    static constexpr double kMaxPulseWidth_pct = 98.0;
    // A full-scale pulse width modulation input of +-1 moves the width by this many points.
    static constexpr double kPwmDepth_pct = 48.0;
    // LFO shapes that only make sense free-running (sample and hold), and the free mode.
    static constexpr unsigned int kFirstHeldShape = 6;
    static constexpr unsigned int kLastHeldShape = 7;
    static constexpr unsigned int kFreeLfoMode = 2;

    // m_dFrequency and m_dPhaseInc from the pitch inputs.
    void derivePitch();

    CInputMemo<8> m_pitchFrom; // what m_dFrequency and m_dPhaseInc were derived from
};
