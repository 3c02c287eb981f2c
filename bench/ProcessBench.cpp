// The whole plug-in through the VST 3 interface: process at several block sizes, default and
// heavy patch, and a long release tail, reported as a real-time factor at 48 kHz.
#include "BenchPatches.h"
#include "frame/vst3/Processor.h"
#include "platform/vst3/host/HostEventList.h"
#include "tests/support/CQuorSynthProbe.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
namespace Id = QuorControlId;
using korvane::bench::set;

constexpr double kSampleRate = 48000.0;

// Passed to the Processor as its plug-in factory; the static_cast in processBench is valid only
// while this returns a CQuorSynth.
CPlugIn* makeQuorSynth()
{
    return new CQuorSynth;
}

enum class Patch
{
    Default,
    Heavy,
    ReleaseTail,
};

// Sets the plug-in up as a host does, then times process alone: only the loop over state is
// measured, so set-up and teardown stay out of the figure.
void processBench(benchmark::State& state, Patch patch)
{
    const auto block = static_cast<int32>(state.range(0));
    // Reference counted, so the release at the end gives it up in place of a delete; synth is
    // reached through it and must not be used after that.
    auto* processor = new Deva2DEV3::Processor(&makeQuorSynth);
    auto* synth = static_cast<CQuorSynth*>(processor->plugIn());
    // Comes before initialize so the bank path is already replaced when the plug-in starts up.
    CQuorSynthProbe(*synth).useBankFile(korvane::bench::kNoBankFile);
    processor->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, block, kSampleRate};
    processor->setupProcessing(setup);
    processor->setActive(true);
    if (patch == Patch::Heavy)
        korvane::bench::heavyPatch(*synth);
    if (patch == Patch::ReleaseTail)
    {
        // A long release decays into the denormal range while the benchmark runs.
        set(*synth, Id::m_dReleaseTime_mSec, 10000);
        set(*synth, Id::m_delayfeedback, 95);
    }
    // The note goes straight to the synth, once, so the event list can stay empty and the
    // iterations go on rendering the same held or released note.
    synth->onNoteOn(0, 48, 100);
    if (patch == Patch::ReleaseTail)
        synth->onNoteOff(0, 48, 0, false);

    std::vector<float> left(static_cast<size_t>(block)), right(left.size());
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = channels;
    korvane::vst3host::HostEventList events; // empty: the note is on already
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 120.0;
    context.sampleRate = kSampleRate;
    ProcessData data{};
    data.numSamples = block;
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputEvents = &events;
    data.processContext = &context;
    for ([[maybe_unused]] auto _ : state)
    {
        processor->process(data);
        benchmark::DoNotOptimize(left.data());
    }
    // For example, 1000 iterations of 128 frames are 128000 frames, 2.67 s of audio; rendered in
    // 0.1 s that reads as about 26.7.
    const double frames = static_cast<double>(state.iterations()) * block;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["realtime_x"] =
        benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
    // Undoes the set-up in reverse: processing has to be inactive before terminate, and release
    // comes last.
    processor->setActive(false);
    processor->terminate();
    processor->release();
}

void BM_Process_DefaultPatch(benchmark::State& state)
{
    processBench(state, Patch::Default);
}
void BM_Process_HeavyPatch(benchmark::State& state)
{
    processBench(state, Patch::Heavy);
}
void BM_Process_ReleaseTail(benchmark::State& state)
{
    processBench(state, Patch::ReleaseTail);
}

} // namespace

BENCHMARK(BM_Process_DefaultPatch)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_Process_HeavyPatch)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_Process_ReleaseTail)->Arg(128);
