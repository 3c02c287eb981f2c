/*
 * Describes the synth's controls once, as a compile-time table, and derives from it the control
 * descriptors, the lookup by id and typed access to the values. The static_asserts check
 * positions, types, enumeration use and unique ids, so an edit that breaks one of these rules
 * stops the build. At run time appendQuorSynthControls writes the defaults into the caller's
 * CQuorSynthControls and hands the list descriptors that point into that object. Afterwards a
 * caller can find a row by id and pass it to readQuorControl or writeQuorControl, which carry the
 * value as a double whatever the member's type. The tables are constant; the changing values live
 * in the caller's object.
 */
#include "synth/QuorSynthControlTable.h"

#include "frame/CControlSpecList.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace
{

namespace Id = QuorControlId;
using C = CQuorSynthControls;
using enum QuorEnumList;

// Indexed by QuorEnumList. Entry k of a list is the value k: persisted, never reorder.
// clang-format off
constexpr std::array<const char*, 16> kEnumLists = {
    /* none */ "",
    /* waveforms */ "SAW1,TRIFOLD,SINEFOLD,TRI,SQUARE,SINE,NOISE,SAW2,SAW3,PNOISE",
    /* semitones */ "s_12,s_11,s_10,s_9,s_8,s_7,s_6,s_5,s_4,s_3,s_2,s_1,s0,s1,s2,s3,s4,s5,s6,s7,s8,s9,s10,s11,s12",
    /* sources */ "NONE,LFO1,LFO2,ENV1,ENV2,VEL,MODW",
    /* lfoShapes */ "sine,usaw,dsaw,tri,square,expo,rsh,qrsh",
    /* filter1Models */ "SEM_LPF2,SEM_HPF2,SEM_BPF2,BITR_DIODE,MG_LPF2,MG_LPF4,MG_HPF2,MG_BPF2,MG_HPF4,MG_BPF4,DIOADE_LPF4,K35_LPF,K35_HPF",
    /* filter2Modes */ "Mg_LPF2,Mg_LPF4,Mg_HPF2,Mg_BPF2,Mg_HPF4,Mg_BPF4",
    /* routings */ "F1,F2,F2F1,F1F2,P",
    /* noteLengths */ "_8bar,_4bar,_2bar,_1bar,_1_2,_1_2T,_1_4,_1_4T,_1_8,_1_8T,_1_16,_1_16T,_1_32,_1_32T,_1_64",
    /* noteModes */ "normalmode,chordmode",
    /* intervals */ "S0,S1,S2,S3,S4,S5,S6,S7,S8,S9,S10,S11,S12",
    /* banks */ "BANK0,BANK1,BANK2,USER",
    /* mixSteps */ "Z0,Z1,Z2,Z3,Z4,Z5,Z6,Z7,Z8,Z9,Z10,Z11,Z12,Z13,Z14,Z15,Z16,Z17,Z18,Z19,Z20",
    /* delayModes */ "Delayon,Delayoff",
    /* switchStates */ "SWITCH_OFF,SWITCH_ON",
    /* fmSources */ "FMOFF,FMOSC1,FMOSC2,FMOSC3",
};
// clang-format on
static_assert(kEnumLists.size() == static_cast<std::size_t>(fmSources) + 1);

// One row per control in list-position order. Persisted: never reorder or renumber.
// clang-format off
constexpr QuorControlRow kRows[] = {
//   pos  id                        variable                display name          units    type        min       max       default  digits enumeration    v/oct  smoothed member
    {0,   Id::m_uOscWaveform,       "m_uOscWaveform",       "Osc Waveform",       "",      dataUInt,   0.0f,     9.0f,     0.0,     0,     waveforms,     false, false,   &C::m_uOscWaveform},
    {1,   Id::m_uOscWaveform2,      "m_uOscWaveform2",      "Osc Waveform2",      "",      dataUInt,   0.0f,     9.0f,     0.0,     0,     waveforms,     false, false,   &C::m_uOscWaveform2},
    {2,   Id::m_uOscWaveform3,      "m_uOscWaveform3",      "Osc Waveform3",      "",      dataUInt,   0.0f,     9.0f,     0.0,     0,     waveforms,     false, false,   &C::m_uOscWaveform3},
    {3,   Id::m_Osc1lev,            "m_Osc1lev",            "Os1level",           "",      dataDouble, 0.001f,   1.0f,     1.0,     4,     none,          false, false,   &C::m_Osc1lev},
    {4,   Id::m_Osc2lev,            "m_Osc2lev",            "Os2level",           "",      dataDouble, 0.0f,     1.0f,     1.0,     2,     none,          false, false,   &C::m_Osc2lev},
    {5,   Id::m_Osc3lev,            "m_Osc3lev",            "Os3level",           "",      dataDouble, 0.0f,     1.0f,     1.0,     2,     none,          false, false,   &C::m_Osc3lev},
    {6,   Id::m_Osc1Oct,            "m_Osc1Oct",            "_Octave",            "",      dataInt,    -3.0f,    3.0f,     0.0,     0,     none,          false, false,   &C::m_Osc1Oct},
    {7,   Id::m_osc2sem,            "m_osc2sem",            "m_osc2sem",          "sem",   dataUInt,   0.0f,     24.0f,    0.0,     0,     semitones,     false, false,   &C::m_osc2sem},
    {8,   Id::m_osc3sem,            "m_osc3sem",            "m_osc3sem",          "sem",   dataUInt,   0.0f,     24.0f,    0.0,     0,     semitones,     false, false,   &C::m_osc3sem},
    {9,   Id::m_PitAmount3,         "m_PitAmount3",         "Pitch3",             "",      dataDouble, 0.0f,     12.0f,    0.0,     2,     none,          false, false,   &C::m_PitAmount3},
    {10,  Id::m_dAttackTime_mSec,   "m_dAttackTime_mSec",   "Attack",             "",      dataDouble, 0.0f,     5000.0f,  100.0,   1,     none,          false, false,   &C::m_dAttackTime_mSec},
    {11,  Id::m_dDecayTime_mSec,    "m_dDecayTime_mSec",    "Decay",              "",      dataDouble, 0.0f,     5000.0f,  100.0,   1,     none,          false, false,   &C::m_dDecayTime_mSec},
    {12,  Id::m_dSustainLevel,      "m_dSustainLevel",      "Sustain",            "",      dataDouble, 0.0f,     1.0f,     0.707,   3,     none,          false, false,   &C::m_dSustainLevel},
    {13,  Id::m_dReleaseTime_mSec,  "m_dReleaseTime_mSec",  "Release",            "",      dataDouble, 0.0f,     10000.0f, 2000.0,  1,     none,          false, false,   &C::m_dReleaseTime_mSec},
    {14,  Id::m_PITAmount2,         "m_PITAmount2",         "m_PITAmount2",       "",      dataDouble, 0.0f,     12.0f,    0.0,     2,     none,          false, false,   &C::m_PITAmount2},
    {15,  Id::m_PITmodsc,           "m_PITmodsc",           "m_PITmodsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_PITmodsc},
    {16,  Id::m_uLFO1Waveform,      "m_uLFO1Waveform",      "LFO1 Waveform",      "",      dataUInt,   0.0f,     7.0f,     0.0,     0,     lfoShapes,     false, false,   &C::m_uLFO1Waveform},
    {17,  Id::m_Filt2mamount,       "m_Filt2mamount",       "Filt2ModAmount",     "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_Filt2mamount},
    {18,  Id::m_fFilterM1,          "m_fFilterM1",          "m_fFilterM1",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     filter1Models, false, false,   &C::m_fFilterM1},
    {19,  Id::m_filterrange1,       "m_filterrange1",       "filter range 1",     "",      dataDouble, 0.0f,     0.99999f, 0.5,     2,     none,          false, false,   &C::m_filterrange1},
    {20,  Id::m_dFcControl2,        "m_dFcControl2",        "Filter Fc2",         "",      dataDouble, 0.0f,     200.0f,   100.0,   3,     none,          false, false,   &C::m_dFcControl2},
    {21,  Id::m_dQControl2,         "m_dQControl2",         "Filter Q2",          "",      dataDouble, 1.0f,     10.0f,    1.0,     2,     none,          true,  false,   &C::m_dQControl2},
    {22,  Id::m_Moogtype,           "m_Moogtype",           "Moogtype",           "Units", dataUInt,   0.0f,     5.0f,     0.0,     0,     filter2Modes,  false, false,   &C::m_Moogtype},
    {23,  Id::m_SeriesParralell,    "m_SeriesParralell",    "Series Parralell",   "",      dataUInt,   0.0f,     4.0f,     0.0,     0,     routings,      false, false,   &C::m_SeriesParralell},
    {24,  Id::m_dLFO1Rate,          "m_dLFO1Rate",          "LFO1 Frequency",     "",      dataUInt,   0.0f,     14.0f,    0.0,     0,     noteLengths,   false, false,   &C::m_dLFO1Rate},
    {25,  Id::m_dFcControl,         "m_dFcControl",         "Filter Fc",          "",      dataDouble, 0.0f,     200.0f,   100.0,   3,     none,          false, false,   &C::m_dFcControl},
    {26,  Id::m_dQControl,          "m_dQControl",          "Filter Q",           "",      dataDouble, 1.0f,     10.0f,    1.0,     2,     none,          true,  false,   &C::m_dQControl},
    {27,  Id::m_mThreshold,         "m_mThreshold",         "Dist1",              "",      dataInt,    0.0f,     30.0f,    0.0,     0,     none,          false, false,   &C::m_mThreshold},
    {28,  Id::m_mThreshold2,        "m_mThreshold2",        "Dist2",              "",      dataInt,    0.0f,     30.0f,    0.0,     0,     none,          false, false,   &C::m_mThreshold2},
    {29,  Id::m_mThreshold3,        "m_mThreshold3",        "Dist3",              "",      dataInt,    0.0f,     30.0f,    0.0,     0,     none,          false, false,   &C::m_mThreshold3},
    {30,  Id::m_PITModsc2,          "m_PITModsc2",          "m_PITModsc2",        "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_PITModsc2},
    {31,  Id::m_FILT2modsc,         "m_FILT2modsc",         "FILT2modsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_FILT2modsc},
    {32,  Id::m_Chordmodestartnote, "m_Chordmodestartnote", "Chordmodestartnote", "",      dataInt,    1.0f,     6.0f,     3.0,     0,     none,          false, false,   &C::m_Chordmodestartnote},
    {33,  Id::m_dAttackTime_mSecf,  "m_dAttackTime_mSecf",  "Attackf",            "",      dataDouble, 0.0f,     5000.0f,  100.0,   1,     none,          false, false,   &C::m_dAttackTime_mSecf},
    {34,  Id::m_dDecayTime_mSecf,   "m_dDecayTime_mSecf",   "Decayf",             "",      dataDouble, 0.0f,     5000.0f,  100.0,   1,     none,          false, false,   &C::m_dDecayTime_mSecf},
    {35,  Id::m_dSustainLevelf,     "m_dSustainLevelf",     "Sustainf",           "",      dataDouble, 0.0f,     1.0f,     0.707,   3,     none,          false, false,   &C::m_dSustainLevelf},
    {36,  Id::m_dReleaseTime_mSecf, "m_dReleaseTime_mSecf", "Releasef",           "",      dataDouble, 0.0f,     10000.0f, 2000.0,  1,     none,          false, false,   &C::m_dReleaseTime_mSecf},
    {37,  Id::m_PITModsc3,          "m_PITModsc3",          "PITModsc3",          "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_PITModsc3},
    {38,  Id::m_cents2,             "m_cents2",             "Cents2",             "",      dataFloat,  -50.0f,   50.0f,    2.5,     2,     none,          false, false,   &C::m_cents2},
    {39,  Id::m_cents3,             "m_cents3",             "Cents3",             "",      dataFloat,  -50.0f,   50.0f,    5.25,    2,     none,          false, false,   &C::m_cents3},
    {40,  Id::m_PITAmount1,         "m_PITAmount1",         "m_PITAmount1",       "",      dataDouble, 0.0f,     12.0f,    0.0,     2,     none,          false, false,   &C::m_PITAmount1},
    {41,  Id::m_dLFO2Rate,          "m_dLFO2Rate",          "LFO2 Frequency",     "",      dataUInt,   0.0f,     14.0f,    0.0,     0,     noteLengths,   false, false,   &C::m_dLFO2Rate},
    {42,  Id::m_dVolume_dB,         "m_dVolume_dB",         "Volume",             "",      dataDouble, 0.0f,     1.0f,     0.75,    2,     none,          false, false,   &C::m_dVolume_dB},
    {43,  Id::m_dLFO2Amplitude,     "m_dLFO2Amplitude",     "LFO2Amplitude",      "",      dataDouble, 0.0f,     0.9999f,  0.0,     2,     none,          false, false,   &C::m_dLFO2Amplitude},
    {44,  Id::m_uLFO2Waveform,      "m_uLFO2Waveform",      "LFO2 Waveform",      "",      dataUInt,   0.0f,     7.0f,     0.0,     0,     lfoShapes,     false, false,   &C::m_uLFO2Waveform},
    {45,  Id::m_chordmode,          "m_chordmode",          "m_chordmode",        "",      dataUInt,   0.0f,     1.0f,     0.0,     0,     noteModes,     false, false,   &C::m_chordmode},
    {46,  Id::m_PWM1,               "m_PWM1",               "pwm",                "",      dataFloat,  0.0f,     100.0f,   50.0,    2,     none,          false, false,   &C::m_PWM1},
    {47,  Id::m_FilterEnv1,         "m_FilterEnv1",         "FilterEnv1",         "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_FilterEnv1},
    {48,  Id::m_FilterEnv2,         "m_FilterEnv2",         "FilterEnv2",         "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_FilterEnv2},
    {49,  Id::m_dLFO1Amplitude,     "m_dLFO1Amplitude",     "LFO1 Amplitude",     "",      dataDouble, 0.0f,     0.9999f,  0.0,     2,     none,          false, false,   &C::m_dLFO1Amplitude},
    {50,  Id::n_Cnoteosc2,          "n_Cnoteosc2",          "n_Cnoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Cnoteosc2},
    {51,  Id::n_CSnoteosc2,         "n_CSnoteosc2",         "n_CSnoteosc2",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_CSnoteosc2},
    {52,  Id::n_Dnoteosc2,          "n_Dnoteosc2",          "n_Dnoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Dnoteosc2},
    {53,  Id::n_DSnoteosc2,         "n_DSnoteosc2",         "n_DSnoteosc2",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_DSnoteosc2},
    {54,  Id::n_Enoteosc2,          "n_Enoteosc2",          "n_Enoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Enoteosc2},
    {55,  Id::n_Fnoteosc2,          "n_Fnoteosc2",          "n_Fnoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Fnoteosc2},
    {56,  Id::n_FSnoteosc2,         "n_FSnoteosc2",         "n_FSnoteosc2",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_FSnoteosc2},
    {57,  Id::n_Gnoteosc2,          "n_Gnoteosc2",          "n_Gnoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Gnoteosc2},
    {58,  Id::n_GSnoteosc2,         "n_GSnoteosc2",         "n_GSnoteosc2",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_GSnoteosc2},
    {59,  Id::n_Anoteosc2,          "n_Anoteosc2",          "n_Anoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Anoteosc2},
    {60,  Id::n_ASnoteosc2,         "n_ASnoteosc2",         "n_ASnoteosc2",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_ASnoteosc2},
    {61,  Id::n_Bnoteosc2,          "n_Bnoteosc2",          "n_Bnoteosc2",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Bnoteosc2},
    {62,  Id::n_Cnoteosc3,          "n_Cnoteosc3",          "n_Cnoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Cnoteosc3},
    {63,  Id::n_CSnoteosc3,         "n_CSnoteosc3",         "n_CSnoteosc3",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_CSnoteosc3},
    {64,  Id::n_Dnoteosc3,          "n_Dnoteosc3",          "n_Dnoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Dnoteosc3},
    {65,  Id::n_DSnoteosc3,         "n_DSnoteosc3",         "n_DSnoteosc3",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_DSnoteosc3},
    {66,  Id::n_Enoteosc3,          "n_Enoteosc3",          "n_Enoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Enoteosc3},
    {67,  Id::n_Fnoteosc3,          "n_Fnoteosc3",          "n_Fnoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Fnoteosc3},
    {68,  Id::n_FSnoteosc3,         "n_FSnoteosc3",         "n_FSnoteosc3",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_FSnoteosc3},
    {69,  Id::n_Gnoteosc3,          "n_Gnoteosc3",          "n_Gnoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Gnoteosc3},
    {70,  Id::n_GSnoteosc3,         "n_GSnoteosc3",         "n_GSnoteosc3",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_GSnoteosc3},
    {71,  Id::n_Anoteosc3,          "n_Anoteosc3",          "n_Anoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Anoteosc3},
    {72,  Id::n_ASnoteosc3,         "n_ASnoteosc3",         "n_ASnoteosc3",       "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_ASnoteosc3},
    {73,  Id::n_Bnoteosc3,          "n_Bnoteosc3",          "n_Bnoteosc3",        "",      dataUInt,   0.0f,     12.0f,    0.0,     0,     intervals,     false, false,   &C::n_Bnoteosc3},
    {74,  Id::m_distoM,             "m_distoM",             "distoModsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_distoM},
    {75,  Id::m_Dismamount,         "m_Dismamount",         "DismModAmount",      "",      dataDouble, 0.00001f, 1.0f,     0.00001, 2,     none,          false, false,   &C::m_Dismamount},
    {76,  Id::m_F1lev,              "m_F1lev",              "FL level",           "",      dataDouble, 0.0f,     1.0f,     1.0,     2,     none,          false, false,   &C::m_F1lev},
    {77,  Id::m_F2lev,              "m_F2lev",              "FL2 level",          "",      dataDouble, 0.0f,     1.0f,     1.0,     2,     none,          false, false,   &C::m_F2lev},
    {78,  Id::m_Filtersat,          "m_Filtersat",          "FSAT",               "",      dataDouble, 1.0f,     3.0f,     1.0,     2,     none,          false, false,   &C::m_Filtersat},
    {79,  Id::m_FilteDis,           "m_FilteDis",           "FilteDis",           "",      dataInt,    1.0f,     40.0f,    1.0,     0,     none,          false, false,   &C::m_FilteDis},
    {80,  Id::m_PWMmodsc,           "m_PWMmodsc",           "PWMModsc",           "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_PWMmodsc},
    {81,  Id::m_PWMmamount,         "m_PWMmamount",         "PWMModAmount",       "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_PWMmamount},
    {82,  Id::m_chordtone,          "m_chordtone",          "chordtone",          "Units", dataInt,    -24.0f,   24.0f,    0.0,     0,     none,          false, false,   &C::m_chordtone},
    {83,  Id::m_OS1Lmamount,        "m_OS1Lmamount",        "OS1LModAmount",      "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_OS1Lmamount},
    {84,  Id::m_OS2Lmamount,        "m_OS2Lmamount",        "OS2LModAmount",      "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_OS2Lmamount},
    {85,  Id::m_OS3Lmamount,        "m_OS3Lmamount",        "OS3LModAmount",      "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_OS3Lmamount},
    {86,  Id::m_FILT1modsc,         "m_FILT1modsc",         "FILT1modsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_FILT1modsc},
    {87,  Id::m_Filt1mamount,       "m_Filt1mamount",       "Filt1ModAmount",     "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_Filt1mamount},
    {88,  Id::m_SAVE,               "m_SAVE",               "SAVE",               "",      dataInt,    0.0f,     1.0f,     0.0,     0,     none,          false, false,   &C::m_SAVE},
    {89,  Id::m_PresetNumber,       "m_PresetNumber",       "preset number",      "",      dataInt,    1.0f,     64.0f,    1.0,     0,     none,          false, false,   &C::m_PresetNumber},
    {90,  Id::m_OSC1Lmodsc,         "m_OSC1Lmodsc",         "OSC1Lmodsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_OSC1Lmodsc},
    {91,  Id::m_OSC2Lmodsc,         "m_OSC2Lmodsc",         "OSC2Lmodsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_OSC2Lmodsc},
    {92,  Id::m_OSC3Lmodsc,         "m_OSC3Lmodsc",         "OSC3Lmodsc",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_OSC3Lmodsc},
    {93,  Id::m_bank,               "m_bank",               "banks",              "",      dataUInt,   0.0f,     3.0f,     0.0,     0,     banks,         false, false,   &C::m_bank},
    {94,  Id::m_OSC1FR,             "m_OSC1FR",             "OSC1FR",             "Units", dataUInt,   0.0f,     20.0f,    0.0,     0,     mixSteps,      false, false,   &C::m_OSC1FR},
    {95,  Id::m_OSC2FR,             "m_OSC2FR",             "OSC2FR",             "Units", dataUInt,   0.0f,     20.0f,    0.0,     0,     mixSteps,      false, false,   &C::m_OSC2FR},
    {96,  Id::m_OSC3FR,             "m_OSC3FR",             "OSC3FR",             "Units", dataUInt,   0.0f,     20.0f,    0.0,     0,     mixSteps,      false, false,   &C::m_OSC3FR},
    {97,  Id::m_FM2,                "m_FM2",                "FM2",                "",      dataDouble, 0.1f,     24.0f,    1.0,     2,     none,          false, true,    &C::m_FM2},
    {98,  Id::m_FM3,                "m_FM3",                "FM3",                "",      dataDouble, 0.1f,     24.0f,    1.0,     2,     none,          false, true,    &C::m_FM3},
    {99,  Id::m_delay_sm,           "m_delay_sm",           "delay_samples",      "",      dataDouble, 1.0f,     2000.0f,  500.0,   0,     none,          false, false,   &C::m_delay_sm},
    {100, Id::m_delayfeedback,      "m_delayfeedback",      "delayfeedback",      "",      dataDouble, 0.0f,     100.0f,   50.0,    2,     none,          false, false,   &C::m_delayfeedback},
    {101, Id::m_wetlevel,           "m_wetlevel",           "wetlevel",           "",      dataDouble, 0.0f,     0.99f,    0.0,     2,     none,          false, false,   &C::m_wetlevel},
    {102, Id::m_DELAYRATIO,         "m_DELAYRATIO",         "DELAYRATIO",         "",      dataDouble, -0.9f,    0.9f,     0.0,     2,     none,          false, false,   &C::m_DELAYRATIO},
    {103, Id::m_delaymode,          "m_delaymode",          "delay mode",         "Units", dataUInt,   0.0f,     1.0f,     0.0,     0,     delayModes,    false, false,   &C::m_delaymode},
    {104, Id::m_test,               "m_test",               "test",               "Units", dataFloat,  0.0f,     24.0f,    0.0,     2,     none,          false, false,   &C::m_test},
    {105, Id::m_FM2RATIO,           "m_FM2RATIO",           "FM2 RATIO",          "",      dataFloat,  1.0f,     24.0f,    1.0,     2,     none,          false, false,   &C::m_FM2RATIO},
    {106, Id::m_FM3RATIO,           "m_FM3RATIO",           "FM3 RATIO",          "",      dataFloat,  1.0f,     24.0f,    1.0,     2,     none,          false, false,   &C::m_FM3RATIO},
    {107, Id::m_unison,             "m_unison",             "unison",             "Units", dataFloat,  0.0f,     6.0f,     0.0,     2,     none,          false, false,   &C::m_unison},
    {108, Id::m_foldback0,          "m_foldback0",          "m_foldback0",        "",      dataDouble, 0.101f,   0.98f,    0.5,     2,     none,          false, false,   &C::m_foldback0},
    {109, Id::m_foldback1,          "m_foldback1",          "m_foldback1",        "",      dataDouble, 0.101f,   0.98f,    0.5,     2,     none,          false, false,   &C::m_foldback1},
    {110, Id::m_foldback2,          "m_foldback2",          "m_foldback2",        "",      dataDouble, 0.101f,   0.98f,    0.5,     2,     none,          false, false,   &C::m_foldback2},
    {111, Id::m_FOLD1MODSC,         "m_FOLD1MODSC",         "FOLD1MODSC",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_FOLD1MODSC},
    {112, Id::m_FOLD2MODSC,         "m_FOLD2MODSC",         "FOLD2MODSC",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_FOLD2MODSC},
    {113, Id::m_FOLD3MODSC,         "m_FOLD3MODSC",         "FOLD3MODSC",         "",      dataUInt,   0.0f,     6.0f,     0.0,     0,     sources,       false, false,   &C::m_FOLD3MODSC},
    {114, Id::m_FOLD1MODAMOUNT,     "m_FOLD1MODAMOUNT",     "FOLD1MODAMOUNT",     "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_FOLD1MODAMOUNT},
    {115, Id::m_FOLD2MODAMOUNT,     "m_FOLD2MODAMOUNT",     "FOLD2MODAMOUNT",     "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_FOLD2MODAMOUNT},
    {116, Id::m_FOLD3MODAMOUNT,     "m_FOLD3MODAMOUNT",     "FOLD3MODAMOUNT",     "",      dataDouble, 0.0f,     1.0f,     0.0,     2,     none,          false, false,   &C::m_FOLD3MODAMOUNT},
    {117, Id::m_loadPR,             "m_loadPR",             "loadPR",             "",      dataUInt,   0.0f,     1.0f,     0.0,     0,     switchStates,  false, false,   &C::m_loadPR},
    {118, Id::m_OSC2FMFLOW,         "m_OSC2FMFLOW",         "OSC2FMFLOW",         "",      dataUInt,   0.0f,     3.0f,     0.0,     0,     fmSources,     false, false,   &C::m_OSC2FMFLOW},
    {119, Id::m_OSC3FMFLOW,         "m_OSC3FMFLOW",         "OSC3FMFLOW",         "",      dataUInt,   0.0f,     3.0f,     0.0,     0,     fmSources,     false, false,   &C::m_OSC3FMFLOW},
    {120, Id::m_savePR,             "m_savePR",             "savePR",             "",      dataUInt,   0.0f,     1.0f,     0.0,     0,     switchStates,  false, false,   &C::m_savePR},
    {121, Id::m_PRESETUP,           "m_PRESETUP",           "PRESETUP",           "",      dataUInt,   0.0f,     1.0f,     0.0,     0,     switchStates,  false, false,   &C::m_PRESETUP},
    {122, Id::m_PRESETDOWN,         "m_PRESETDOWN",         "PRESETDOWN",         "",      dataUInt,   0.0f,     1.0f,     0.0,     0,     switchStates,  false, false,   &C::m_PRESETDOWN},
};
// clang-format on

constexpr std::size_t kRowCount = std::size(kRows);
// Positions run from 0 to 122. Adding a row means changing this number too, which makes a row
// dropped or doubled by accident a build error. A new row belongs at the end with position 123,
// because the existing positions are persisted. Its kind is then decided by that position alone,
// in appendQuorSynthControls.
static_assert(kRowCount == 123);

// Gives the data type that belongs to the kind of member pointer a row holds, judged by the
// variant's active alternative and not by the row's own type column. That independence is what
// lets rowsAreConsistent compare the two.
constexpr ControlDataType typeOfMember(const QuorControlMember& member)
{
    // The order here has to follow the order of the alternatives in QuorControlMember: int, float,
    // double, uint. If the variant gains or moves an alternative, this array must change with it,
    // or the consistency check below no longer compares like with like.
    constexpr ControlDataType byAlternative[] = {dataInt, dataFloat, dataDouble, dataUInt};
    // For a row bound to a double field, such as m_Osc1lev, the index is 2 and the result is
    // dataDouble. An index past the fourth entry would not be a constant expression, so inside the
    // static_assert it fails the build.
    return byAlternative[member.index()];
}

// Rows must sit at their own position, bind a member of their own type, and name an
// enumeration list exactly when they are uint controls.
constexpr bool rowsAreConsistent()
{
    // The loop runs during compilation only for the static_assert below, so the checks cost
    // nothing when the synth starts. The first row that breaks a rule ends it with false; the
    // compiler's message does not say which row that was.
    for (std::size_t i = 0; i < kRowCount; ++i)
    {
        // The position must equal the index because other code relies on it: quorControlRows hands
        // out the array in this order and exchangeIndex is filled from position. The type must
        // match the bound member because bindMember fills the target pointer by member type while
        // the descriptor's dataType comes from the row.
        const QuorControlRow& row = kRows[i];
        if (row.position != i || typeOfMember(row.member) != row.type)
            return false;
        // Both sides are booleans, so the test fails when just one of them holds. Row 7 is uint
        // with semitones (true, true) and passes; row 6 is int with none (false, false) and
        // passes; a uint row with none gives true against false and is rejected.
        if ((row.type == dataUInt) != (row.enumList != QuorEnumList::none))
            return false;
    }
    // The number of entries in a list is not compared with the row's maximum, so the two have to
    // be kept in step by hand. The waveforms list has ten entries, for instance, and the rows that
    // use it run from 0 to 9.
    return true;
}
// Evaluated here, ahead of the functions that use the table, so they can depend on position, type
// and enumeration agreeing without testing them again at run time.
static_assert(rowsAreConsistent());

// Highest id in the table, found at compile time because it sets the size of kRowById. Each step
// in the highest id adds one two-byte entry to that array, used or not, so a new control with a
// very large id would make the lookup table grow accordingly.
constexpr uint32_t kMaxId = []
{
    // Zero is a sound start for unsigned ids: no id can lie below it, and the table has rows, so
    // the result is an id that is really in use.
    uint32_t maxId = 0;
    for (const QuorControlRow& row : kRows)
        maxId = row.id > maxId ? row.id : maxId;
    return maxId;
}();

// Row index by id, -1 where no control has that id. Ids are sparse but small.
constexpr std::array<int16_t, kMaxId + 1> kRowById = []
{
    // The array has kMaxId + 1 entries so that the highest id is itself a valid index.
    std::array<int16_t, kMaxId + 1> index{};
    // The zeros from the initialiser cannot mark a gap, since 0 is the index of the first row.
    // Every entry is therefore set to -1 before the rows are entered.
    index.fill(-1);
    // The stored number is the row's index, not its id. Row indices end at 122, well inside
    // int16_t. If two rows had the same id, the later one would overwrite the earlier one here
    // without notice; idsAreUnique detects that afterwards.
    for (std::size_t i = 0; i < kRowCount; ++i)
        index[kRows[i].id] = static_cast<int16_t>(i);
    return index;
}();

// Finds duplicate ids by counting the filled entries of kRowById instead of comparing rows in
// pairs. Each distinct id fills one entry, so 123 rows with distinct ids give 123; if two of them
// shared an id, only 122 entries would be filled and the result would be false.
constexpr bool idsAreUnique()
{
    std::size_t found = 0;
    // The test is >= 0 because entry 0 stands for the first row and has to be counted.
    for (int16_t entry : kRowById)
        found += entry >= 0 ? 1 : 0;
    return found == kRowCount;
}
// Without this guarantee findQuorControlById could return the row of a different control, and a
// value meant for one member would be written to another.
static_assert(idsAreUnique());

// Writes the default into the member and binds the descriptor to it; one overload per type.
void bindMember(CControlSpec& spec, int32_t& member, double defaultValue)
{
    // The cast drops any fraction, so the defaults of int rows should be whole numbers. For
    // m_Chordmodestartnote the table's 3.0 becomes 3, and that converted value, not the table's
    // double, feeds the default and the first preset value below.
    member = static_cast<int32_t>(defaultValue);
    // The descriptor keeps the address of the field, and copying the descriptor copies that
    // address. The object holding the field must therefore stay alive and in place for as long as
    // anything uses the target pointer.
    spec.intTarget = &member;
    spec.intDefault = static_cast<float>(member);
    spec.presetValues[0] = member;
}

// Overload for float members. The default is narrowed from double first and then read back from
// the member, so the member, the descriptor's default and the first preset value all start from
// the same float. Table values such as 2.5 and 5.25 survive the narrowing exactly.
void bindMember(CControlSpec& spec, float& member, double defaultValue)
{
    member = static_cast<float>(defaultValue);
    spec.floatTarget = &member;
    spec.floatDefault = member;
    spec.presetValues[0] = member;
}

// Overload for double members. The member takes the table's value at full precision, while the
// descriptor's default is narrowed to float.
void bindMember(CControlSpec& spec, double& member, double defaultValue)
{
    member = defaultValue;
    spec.doubleTarget = &member;
    // The two can differ slightly after the narrowing: a sustain default of 0.707 has no exact
    // binary form and rounds differently in float and double. Code that asks whether a control is
    // at its default should not compare the member and this field for exact equality.
    spec.doubleDefault = static_cast<float>(member);
    spec.presetValues[0] = member;
}

// Overload for uint members, which are the enumerated controls. The default is an index into the
// row's list and must not be negative, since converting a negative double to an unsigned type is
// undefined.
void bindMember(CControlSpec& spec, uint32_t& member, double defaultValue)
{
    // All uint rows in the table have default 0.0 and so start at the first entry of their list.
    // For m_osc2sem that is s_12, while s0 is entry 12.
    member = static_cast<uint32_t>(defaultValue);
    spec.uintTarget = &member;
    spec.uintDefault = member;
    spec.presetValues[0] = member;
}

} // namespace

// Returns the comma-separated entries of a list. The pointer refers to a string literal, so it
// stays valid for the whole run and the caller neither copies nor frees it.
const char* quorEnumListText(QuorEnumList list)
{
    // Converting to an unsigned index lets one comparison cover both ends: a negative enumeration
    // value would turn into a very large number and fail the size test just as a value beyond the
    // last list does.
    const auto index = static_cast<std::size_t>(list);
    return index < kEnumLists.size() ? kEnumLists[index] : "";
}

// Gives a read-only view of the whole table without copying it. The rows have static storage, so
// the span and pointers to its elements remain valid after the call. Element p is the row with
// position p, as rowsAreConsistent has proved.
std::span<const QuorControlRow> quorControlRows()
{
    return kRows;
}

// Builds one descriptor per row and appends them in position order. It also changes members: each
// bound field is overwritten with its default, so it has to run before stored or preset values are
// put there. A second call would reset those fields and hand the list all 123 descriptors again.
// The list holds addresses inside members, so members must not be moved or destroyed while the
// list is in use.
void appendQuorSynthControls(CControlSpecList& list, CQuorSynthControls& members)
{
    for (const QuorControlRow& row : kRows)
    {
        // A fresh descriptor for each row matters because some fields are set only for certain
        // types: one target pointer, the enumeration text, the precision. With a single reused
        // object, a row would inherit those fields from the rows before it.
        CControlSpec spec; // the list keeps its own copy
        // The kind depends on position and not on type. Rows from kQuorFirstSwitchPosition onward
        // are switches, so the position of a row decides how it is presented as well as where it
        // is stored.
        spec.kind = row.position >= kQuorFirstSwitchPosition ? kindSwitch : kindControl;
        spec.id = row.id;
        // For enumerated rows the limits are the first and last index of the list: fmSources has
        // four entries, and its rows run from 0 to 3. Lengthening a list therefore also means
        // raising the maximum of each row that uses it.
        spec.minValue = row.minValue;
        spec.maxValue = row.maxValue;
        spec.dataType = row.type;
        // The row holds a pointer to member, which is applied to this particular members object
        // here. The result is a reference to the real field, and its type selects the bindMember
        // overload. A non-const reference cannot bind to a field of another type, so a new
        // alternative in the variant does not compile until it has its own overload.
        std::visit([&](auto member) { bindMember(spec, members.*member, row.defaultValue); },
                   row.member);
        spec.displayName = row.displayName;
        spec.units = row.units;
        spec.variableName = row.variableName;
        // Other types have no list, and their enumList keeps the value the descriptor was
        // constructed with.
        if (row.type == dataUInt)
            spec.enumList = quorEnumListText(row.enumList);
        spec.logTaper = false;
        // Only the two filter Q rows, 21 and 26, turn this taper on; logTaper is off for every
        // row.
        spec.voltOctaveTaper = row.voltOctaveTaper;
        // The time is the same for all rows, but smoothing is enabled only where the row asks for
        // it, which in this table means m_FM2 and m_FM3.
        spec.smoothingTimeMs = 100.0f;
        spec.smoothingEnabled = row.smoothed;
        // Digits count only for floating-point rows; int and uint rows leave precision as
        // constructed. A floating-point row may still ask for none, as m_delay_sm does with 0.
        if (row.type == dataFloat || row.type == dataDouble)
            spec.precision = row.digits;
        spec.midiLearn = false;
        // 0xB0 is the MIDI status byte of a control change on the first channel, in agreement with
        // the zero-based channel 0 set below. Every row gets the same assignment, so these fields
        // cannot be used to tell controls apart.
        spec.midiStatus = 0xB0;
        spec.midiController = 3;
        spec.midiChannel = 0;
        // Equals the row's index in kRows, so code that holds this number can reach the row
        // directly through quorControlRows.
        spec.exchangeIndex = static_cast<int>(row.position);
        list.append(spec);
    }
}

// Looks an id up in constant time through kRowById. The result points into the static table and
// never needs freeing; it is null for a negative id, an id above the highest one and an id that
// falls in a gap, so callers have to test it before use.
const QuorControlRow* findQuorControlById(int id)
{
    // The order of the tests matters: the two range tests come first so that kRowById is never
    // read outside its bounds. The last test is < 0, since an entry of 0 is a valid hit on the
    // first row.
    if (id < 0 || static_cast<std::size_t>(id) >= kRowById.size() || kRowById[id] < 0)
        return nullptr;
    return &kRows[kRowById[id]];
}

// Reads the field bound to the row and widens it to double. A double holds every int32, uint32 and
// float value exactly, so nothing is lost, and passing the result back to writeQuorControl
// restores the same number. For an enumerated control the result is the list index.
double readQuorControl(const CQuorSynthControls& members, const QuorControlRow& row)
{
    return std::visit([&](auto member) { return static_cast<double>(members.*member); },
                      row.member);
}

// Stores a value in the field bound to the row, converted to the field's own type. It does not
// look at the row's minimum and maximum, so the caller must pass a value within range; for integer
// fields, a value the type cannot hold makes the conversion undefined.
void writeQuorControl(CQuorSynthControls& members, const QuorControlRow& row, double value)
{
    // The expression members.*member has a reference type, and a double cannot be cast to a
    // reference to int. Removing the reference yields the plain value type that the cast needs.
    std::visit(
        [&](auto member)
        {
            using Value = std::remove_cvref_t<decltype(members.*member)>;
            // Integer fields lose the fraction and are not rounded: 2.9 is stored as 2, and -2.9
            // as -2. A caller that works with scaled or interpolated values and wants the nearest
            // step has to round before calling.
            members.*member = static_cast<Value>(value);
        },
        row.member);
}
