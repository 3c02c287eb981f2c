#pragma once

#include "dsp/CInputMemo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

// What the voice runs in a frame, decided in one place from plain values: which LFOs are
// worked out or only moved on, which oscillator destinations follow a source, which
// oscillators clip or take FM, and which filter slots the routing uses with each oscillator's
// send to them. The synth derives it whenever those values may have moved (every recompute,
// every block the voice may sound in); renderVoice only follows it.
struct CVoicePlan
{
    static constexpr int kOscillators = 3;
    static constexpr int kLfos = 2;
    static constexpr int kSlots = 2;
    // A clip threshold from here up leaves the oscillator alone (Dist 0).
    static constexpr double kUnclippedThreshold = 0.99;

    // Modulation source selectors, in the order of every source list. Persisted: never
    // renumber.
    enum Source : uint32_t
    {
        kNone = 0,
        kLfo1 = 1,
        kLfo2 = 2,
        kEnv1 = 3,
        kEnv2 = 4,
        kVelocity = 5,
        kModWheel = 6,
    };

    // Filter routings, in the order of the routing list. Persisted: never renumber.
    enum Routing : uint32_t
    {
        kF1 = 0,
        kF2 = 1,
        kF2F1 = 2,
        kF1F2 = 3,
        kParallel = 4,
    };

    // The plain values the plan follows from; the defaults are a patch with no modulation.
    struct Inputs
    {
        // Per oscillator (index k for oscillator k+1).
        uint32_t pitchSource[kOscillators] = {};
        double pitchAmount[kOscillators] = {};
        uint32_t levelSource[kOscillators] = {};
        uint32_t foldSource[kOscillators] = {};
        double clipThreshold[kOscillators] = {1.0, 1.0, 1.0};
        uint32_t fmSource[kOscillators] = {}; // 0: a carrier; oscillator 1 always is one
        double send[kSlots][kOscillators] = {};
        // One destination each.
        uint32_t pulseWidthSource = kNone;
        uint32_t clipSource = kNone;
        uint32_t cutoffSource[kSlots] = {};
        uint32_t lfoShape[kLfos] = {};
        uint32_t routing = kF1;
    };

    static CVoicePlan derive(const Inputs& in);

    // An LFO no destination reads is only moved on: by the frames it owes, in one run, unless
    // it draws white noise, whose place among the generator's draws must stay frame by frame.
    bool lfoOwesFrames(int k) const { return !lfoPerFrame[k]; }

    // Until the first derivation everything runs.
    bool lfoRead[kLfos] = {true, true};     // worked out each frame
    bool lfoPerFrame[kLfos] = {true, true}; // moved on each frame
    bool slotUsed[kSlots] = {true, true};
    // Oscillators as bit sets (bit k for oscillator k+1), so the per-frame loops visit only
    // the oscillators concerned; carriers and FM receivers among oscillators 2 and 3.
    uint32_t levelModulated = 0;
    uint32_t pitchModulated = 0;
    uint32_t foldModulated = 0;
    uint32_t clipped = 0;
    uint32_t carriers = 0;
    uint32_t fmReceivers = 0;
    bool oscUpdatedPerFrame = true; // pitch or pulse width follow a source
    bool oscModulated = true;       // any oscillator destination follows a source
    double send[kSlots][kOscillators] = {};
};

// What the voice and the full recompute may leave alone because nothing they read moved since
// they last did the work. A control change, an event or a new block may move anything.
class CSettledInputs
{
public:
    // Per oscillator, the inputs the voice writes as it renders: pulse width input, FM ratio,
    // pitch modulation.
    using RenderedOscInputs = std::array<double, std::size_t{3} * CVoicePlan::kOscillators>;

    void markInputsChanged()
    {
        m_unchangedRecomputes = 0;
        m_oscPitchSettled = false;
    }
    // An oscillator's FM ratio moved as the voice rendered.
    void markPitchMoved() { m_oscPitchSettled = false; }

    // No pitch input of an oscillator without pitch modulation changed since the oscillators'
    // last full update: only modulation moves them.
    bool oscPitchSettled() const { return m_oscPitchSettled; }
    void markOscillatorsUpdated() { m_oscPitchSettled = true; }

    // For a change that only repeats the full recompute (an FM glide step): true when two
    // recomputes ran in a row with nothing they read changed, so a third would change
    // nothing. Two apply whatever an earlier change left pending (the octave, the pulse width,
    // a new filter model's saturation). Otherwise counts the recompute the caller runs.
    bool recomputeRepeats(const RenderedOscInputs& rendered)
    {
        if (m_rendered.changed(rendered))
            m_unchangedRecomputes = 0;
        if (m_unchangedRecomputes >= 2)
            return true;
        ++m_unchangedRecomputes;
        m_oscPitchSettled = false;
        return false;
    }

private:
    CInputMemo<std::tuple_size_v<RenderedOscInputs>> m_rendered;
    int m_unchangedRecomputes = 0;
    bool m_oscPitchSettled = false;
};
