#pragma once

#include "ScriptedEvent.h"

#include "support/BlockChecksums.h"

#include <cstdint>
#include <functional>
#include <vector>

class CQuorSynth;

// A render of CQuorSynth::renderBlock driven the way the VST 3 processor drives it: transport
// and parameter changes before a block, notes and automation at their frames inside it,
// denormals flushed.
struct ScriptedRenderSetup
{
    int sampleRate = 44100;
    double tempoBpm = 120.0;
    std::function<void(CQuorSynth&)> patch; // after preparation, before the first block
    std::vector<uint32_t> blockSizes;       // used in turn, over and over
    uint64_t frames = 0;
    bool eventsTellNextFrame = true; // false: the synth must ask its event list every frame
};

struct RenderedBlock
{
    uint64_t firstFrame = 0;
    korvane::test::BlockChecksum checksum;
    float peak = 0.0f;  // of both channels
    bool finite = true; // every sample of both channels a number
};

struct ScriptedRenderResult
{
    std::vector<RenderedBlock> blocks;
    int voiceRestarts = 0; // times a note started the voice again after it had stopped
};

// Events in time order. Renders on a thread of its own, synth construction included: the
// engine's noise generators are per thread and seeded on a thread's first draw, so a fresh
// thread (with this program's fixed seed, FixedNoiseSeed.cpp) gives the same noise every run.
ScriptedRenderResult renderScripted(const ScriptedRenderSetup& setup,
                                    const std::vector<ScriptedEvent>& events);
