// The synth on its own, with nothing of the editor, the toolkit or the SDK: a note rendered
// through CQuorSynth sounds and stays finite. The program links only the engine's libraries.
#include "synth/CQuorSynth.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    constexpr int kSampleRate = 48000;
    constexpr uint32_t kBlock = 64;
    constexpr uint32_t kBlocks = kSampleRate / 10 / kBlock; // 100 ms

    CQuorSynth synth;
    synth.m_sampleRate = kSampleRate;
    if (!synth.prepareToRender())
    {
        std::fprintf(stderr, "preparation failed\n");
        return 1;
    }
    synth.onNoteOn(0, 57, 100);

    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    double energy = 0.0;
    for (uint32_t b = 0; b < kBlocks; ++b)
    {
        synth.renderBlock(nullptr, outputs, 2, kBlock);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            {
                std::fprintf(stderr, "a sample that is not a number, block %u frame %u\n", b, i);
                return 1;
            }
            energy += double(left[i]) * left[i] + double(right[i]) * right[i];
        }
    }
    const double rms = std::sqrt(energy / (2.0 * kBlocks * kBlock));
    if (!(rms > 1e-3))
    {
        std::fprintf(stderr, "the note does not sound: RMS %g\n", rms);
        return 1;
    }
    std::printf("RMS of the note: %g\n", rms);
    return 0;
}
