/*
 * Derives the whole plan from the inputs alone, keeping nothing between calls: source selectors
 * are pooled into one bit set that decides the LFO flags, then routing picks the filter slots, and
 * a pass over the oscillators fills their masks.
 */
#include "synth/CVoicePlan.h"

#include "dsp/CLFO.h"

CVoicePlan CVoicePlan::derive(const Inputs& in)
{
    CVoicePlan plan;
    // The sources some destination reads, as a bit set (a selector out of range reads none).
    uint32_t read = 0;
    // Shifting a 32-bit value by 32 or more is undefined, hence the bound; kNone sets bit 0, which
    // no LFO test looks at.
    const auto reads = [&read](uint32_t selector) { read |= selector < 32 ? 1u << selector : 0u; };
    for (int k = 0; k < kOscillators; ++k)
    {
        reads(in.pitchSource[k]);
        reads(in.levelSource[k]);
        reads(in.foldSource[k]);
    }
    reads(in.pulseWidthSource);
    reads(in.clipSource);
    reads(in.cutoffSource[0]);
    reads(in.cutoffSource[1]);
    for (int k = 0; k < kLfos; ++k)
    {
        plan.lfoRead[k] = (read >> (kLfo1 + k)) & 1u;
        plan.lfoPerFrame[k] = plan.lfoRead[k] || in.lfoShape[k] == CLFO::kRandomHold;
    }

    const uint32_t r = in.routing;
    // A routing value beyond kParallel matches nothing and leaves both slots unused.
    plan.slotUsed[0] = r == kF1 || r == kF2F1 || r == kF1F2 || r == kParallel;
    plan.slotUsed[1] = r == kF2 || r == kF2F1 || r == kF1F2 || r == kParallel;

    bool pitchFollowsSource = false;
    for (int k = 0; k < kOscillators; ++k)
    {
        const uint32_t bit = 1u << k;
        // With amount 0 the bit stays clear, yet the chosen source still counts as read and still
        // forces per-frame updates below.
        if (in.pitchAmount[k] > 0.0 && in.pitchSource[k] != kNone)
            plan.pitchModulated |= bit;
        if (in.levelSource[k] != kNone)
            plan.levelModulated |= bit;
        if (in.foldSource[k] != kNone)
            plan.foldModulated |= bit;
        if (in.clipThreshold[k] < kUnclippedThreshold)
            plan.clipped |= bit;
        // Oscillator 1 enters neither set; fmSource {0, 0, 1} gives carriers 0b010 and fmReceivers
        // 0b100.
        if (k > 0)
            (in.fmSource[k] == 0 ? plan.carriers : plan.fmReceivers) |= bit;
        pitchFollowsSource = pitchFollowsSource || in.pitchSource[k] != kNone;
        for (int slot = 0; slot < kSlots; ++slot)
            plan.send[slot][k] = in.send[slot][k];
    }
    plan.oscUpdatedPerFrame = pitchFollowsSource || in.pulseWidthSource != kNone;
    plan.oscModulated = (plan.levelModulated | plan.pitchModulated | plan.foldModulated) != 0 ||
                        plan.oscUpdatedPerFrame;
    return plan;
}
