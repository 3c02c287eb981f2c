#pragma once

#include "synth/QuorControlIds.h"

#include <cstdint>

// The synth's bound control members, each starting at its control's default. Names and types
// follow the control table exactly (the table, not the name's type letter, decides the type).
// Persisted: state streams and banks store these values, so never rename, retype or drop one.
// Declaration order is free; the table fixes the published order.
struct CQuorSynthControls
{
    // Oscillators: waveforms, levels, tuning, pulse width, folds, FM and filter-2 send
    uint32_t m_uOscWaveform = 0;
    uint32_t m_uOscWaveform2 = 0;
    uint32_t m_uOscWaveform3 = 0;
    double m_Osc1lev = 1.0;
    double m_Osc2lev = 1.0;
    double m_Osc3lev = 1.0;
    int32_t m_Osc1Oct = 0;
    uint32_t m_osc2sem = 0;
    uint32_t m_osc3sem = 0;
    float m_cents2 = 2.5f;
    float m_cents3 = 5.25f;
    float m_PWM1 = 50.0f;
    uint32_t m_OSC1FR = 0;
    uint32_t m_OSC2FR = 0;
    uint32_t m_OSC3FR = 0;
    float m_FM2RATIO = 1.0f;
    float m_FM3RATIO = 1.0f;
    double m_foldback0 = 0.5;
    double m_foldback1 = 0.5;
    double m_foldback2 = 0.5;
    uint32_t m_OSC2FMFLOW = 0;
    uint32_t m_OSC3FMFLOW = 0;

    // Amplifier and filter envelopes
    double m_dAttackTime_mSec = 100.0;
    double m_dDecayTime_mSec = 100.0;
    double m_dSustainLevel = 0.707;
    double m_dReleaseTime_mSec = 2000.0;
    double m_dAttackTime_mSecf = 100.0;
    double m_dDecayTime_mSecf = 100.0;
    double m_dSustainLevelf = 0.707;
    double m_dReleaseTime_mSecf = 2000.0;
    double m_FilterEnv1 = 0.0;
    double m_FilterEnv2 = 0.0;

    // Filters
    uint32_t m_fFilterM1 = 0;
    double m_filterrange1 = 0.5;
    double m_dFcControl2 = 100.0;
    double m_dQControl2 = 1.0;
    uint32_t m_Moogtype = 0;
    uint32_t m_SeriesParralell = 0;
    double m_dFcControl = 100.0;
    double m_dQControl = 1.0;
    double m_F1lev = 1.0;
    double m_F2lev = 1.0;
    double m_Filtersat = 1.0;
    int32_t m_FilteDis = 1;

    // Oscillator distortion
    int32_t m_mThreshold = 0;
    int32_t m_mThreshold2 = 0;
    int32_t m_mThreshold3 = 0;

    // LFOs
    uint32_t m_uLFO1Waveform = 0;
    uint32_t m_dLFO1Rate = 0;
    uint32_t m_dLFO2Rate = 0;
    double m_dLFO2Amplitude = 0.0;
    uint32_t m_uLFO2Waveform = 0;
    double m_dLFO1Amplitude = 0.0;

    // Modulation sources and amounts per destination
    double m_PitAmount3 = 0.0;
    double m_PITAmount2 = 0.0;
    uint32_t m_PITmodsc = 0;
    double m_Filt2mamount = 0.0;
    uint32_t m_PITModsc2 = 0;
    uint32_t m_FILT2modsc = 0;
    uint32_t m_PITModsc3 = 0;
    double m_PITAmount1 = 0.0;
    uint32_t m_distoM = 0;
    double m_Dismamount = 0.00001;
    uint32_t m_PWMmodsc = 0;
    double m_PWMmamount = 0.0;
    double m_OS1Lmamount = 0.0;
    double m_OS2Lmamount = 0.0;
    double m_OS3Lmamount = 0.0;
    uint32_t m_FILT1modsc = 0;
    double m_Filt1mamount = 0.0;
    uint32_t m_OSC1Lmodsc = 0;
    uint32_t m_OSC2Lmodsc = 0;
    uint32_t m_OSC3Lmodsc = 0;
    uint32_t m_FOLD1MODSC = 0;
    uint32_t m_FOLD2MODSC = 0;
    uint32_t m_FOLD3MODSC = 0;
    double m_FOLD1MODAMOUNT = 0.0;
    double m_FOLD2MODAMOUNT = 0.0;
    double m_FOLD3MODAMOUNT = 0.0;

    // Chord mode
    int32_t m_Chordmodestartnote = 3;
    uint32_t m_chordmode = 0;
    uint32_t n_Cnoteosc2 = 0;
    uint32_t n_CSnoteosc2 = 0;
    uint32_t n_Dnoteosc2 = 0;
    uint32_t n_DSnoteosc2 = 0;
    uint32_t n_Enoteosc2 = 0;
    uint32_t n_Fnoteosc2 = 0;
    uint32_t n_FSnoteosc2 = 0;
    uint32_t n_Gnoteosc2 = 0;
    uint32_t n_GSnoteosc2 = 0;
    uint32_t n_Anoteosc2 = 0;
    uint32_t n_ASnoteosc2 = 0;
    uint32_t n_Bnoteosc2 = 0;
    uint32_t n_Cnoteosc3 = 0;
    uint32_t n_CSnoteosc3 = 0;
    uint32_t n_Dnoteosc3 = 0;
    uint32_t n_DSnoteosc3 = 0;
    uint32_t n_Enoteosc3 = 0;
    uint32_t n_Fnoteosc3 = 0;
    uint32_t n_FSnoteosc3 = 0;
    uint32_t n_Gnoteosc3 = 0;
    uint32_t n_GSnoteosc3 = 0;
    uint32_t n_Anoteosc3 = 0;
    uint32_t n_ASnoteosc3 = 0;
    uint32_t n_Bnoteosc3 = 0;
    int32_t m_chordtone = 0;

    // Output and delay
    double m_dVolume_dB = 0.75;
    double m_delay_sm = 500.0;
    double m_delayfeedback = 50.0;
    double m_wetlevel = 0.0;
    double m_DELAYRATIO = 0.0;
    uint32_t m_delaymode = 0;

    // Presets
    int32_t m_SAVE = 0;
    int32_t m_PresetNumber = 1;
    uint32_t m_bank = 0;
    uint32_t m_loadPR = 0;
    uint32_t m_savePR = 0;
    uint32_t m_PRESETUP = 0;
    uint32_t m_PRESETDOWN = 0;

    // Published and saved but not read by the synth
    double m_FM2 = 1.0;
    double m_FM3 = 1.0;
    float m_test = 0.0f;
    float m_unison = 0.0f;
};
