#pragma once

#include <cstdint>

// One thing a host does to the synth during a scripted render, at an absolute frame.
struct ScriptedEvent
{
    enum class Kind : uint8_t
    {
        // Through the synth's event list, at their frame inside the block.
        NoteOn,     // number: note, value: velocity 0..127
        NoteOff,    // number: note
        PitchBend,  // value: -1..1
        ModWheel,   // value: 0..127
                    // Through the control's automation queue, at its frame inside the block: the
                    // frame's per-frame write (immediate, past any smoother).
        Automation, // number: list position, value: normalized
                    // Before the block that holds the frame, as a host's parameter change (smoothed
                    // controls glide), a plain write, or a transport update.
        Normalized, // number: list position, value: normalized
        Plain,      // number: list position, value: plain
        Tempo,      // value: beats per minute
    };

    uint64_t frame = 0;
    Kind kind = Kind::NoteOn;
    uint32_t number = 0;
    double value = 0.0;
};
