#pragma once

#include "dsp/CInputMemo.h"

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
    // Recomputes frequency, phase increment and pulse width from the controls.
    virtual void update();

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

private:
    CInputMemo<8> m_pitchFrom; // what m_dFrequency and m_dPhaseInc were derived from
};
