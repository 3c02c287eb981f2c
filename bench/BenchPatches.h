#pragma once

// Patches shared by the whole-synth benchmarks, so the direct and the VST 3 figures compare,
// and by the synth tests.
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

namespace korvane::bench
{

inline void set(CQuorSynth& s, int id, double value)
{
    s.setPlain(findQuorControlById(id)->position, static_cast<float>(value));
}

// A control and its plain value (a list's entry index).
struct PatchSetting
{
    int id;
    double value;
};

// Three oscillators with FM, pitch and pulse-width modulation, routing P with a diode and a
// ladder filter, saturation, delay on. bench/frame-cost plays the same rows through
// korvane-render (korvane_patch_settings prints them as --set options), and the synth's
// golden-output test renders it: a change here needs tests/data/golden/heavy.txt rewritten.
inline constexpr PatchSetting kHeavyPatch[] = {
    {QuorControlId::m_uOscWaveform, 4},     {QuorControlId::m_uOscWaveform2, 0},
    {QuorControlId::m_uOscWaveform3, 2},    {QuorControlId::m_OSC2FMFLOW, 1},
    {QuorControlId::m_OSC3FMFLOW, 2},       {QuorControlId::m_FM2RATIO, 2},
    {QuorControlId::m_FM3RATIO, 3},         {QuorControlId::m_PITmodsc, 1},
    {QuorControlId::m_PITAmount1, 1},       {QuorControlId::m_dLFO1Amplitude, 0.5},
    {QuorControlId::m_PWMmodsc, 2},         {QuorControlId::m_PWMmamount, 0.7},
    {QuorControlId::m_dLFO2Amplitude, 0.5}, {QuorControlId::m_SeriesParralell, 4},
    {QuorControlId::m_fFilterM1, 10},       {QuorControlId::m_Moogtype, 1},
    {QuorControlId::m_OSC2FR, 10},          {QuorControlId::m_Filtersat, 2},
    {QuorControlId::m_delaymode, 0},
};

inline void heavyPatch(CQuorSynth& s)
{
    for (const auto& [id, value] : kHeavyPatch)
        set(s, id, value);
}

// A path that cannot exist keeps a benchmark or a test away from the user's bank file.
constexpr const char* kNoBankFile = "/dev/null/banx.data";

} // namespace korvane::bench
