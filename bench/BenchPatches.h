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

// Three oscillators with FM, pitch and pulse-width modulation, routing P with a diode and a
// ladder filter, saturation, delay on. The synth's golden-output test renders it too: a change
// here needs its reference rewritten (tests/data/golden/heavy.txt).
inline void heavyPatch(CQuorSynth& s)
{
    namespace Id = QuorControlId;
    set(s, Id::m_uOscWaveform, 4);
    set(s, Id::m_uOscWaveform2, 0);
    set(s, Id::m_uOscWaveform3, 2);
    set(s, Id::m_OSC2FMFLOW, 1);
    set(s, Id::m_OSC3FMFLOW, 2);
    set(s, Id::m_FM2RATIO, 2);
    set(s, Id::m_FM3RATIO, 3);
    set(s, Id::m_PITmodsc, 1);
    set(s, Id::m_PITAmount1, 1);
    set(s, Id::m_dLFO1Amplitude, 0.5);
    set(s, Id::m_PWMmodsc, 2);
    set(s, Id::m_PWMmamount, 0.7);
    set(s, Id::m_dLFO2Amplitude, 0.5);
    set(s, Id::m_SeriesParralell, 4);
    set(s, Id::m_fFilterM1, 10);
    set(s, Id::m_Moogtype, 1);
    set(s, Id::m_OSC2FR, 10);
    set(s, Id::m_Filtersat, 2);
    set(s, Id::m_delaymode, 0);
}

// A path that cannot exist keeps a benchmark or a test away from the user's bank file.
constexpr const char* kNoBankFile = "/dev/null/banx.data";

} // namespace korvane::bench
