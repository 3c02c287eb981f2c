// The whole plug-in through our VST 2 wrapper: processReplacing of the effect record that
// VSTPluginMain hands a VST 2 host, with the same patches, note and block sizes as the VST 3
// path of ProcessBench.cpp (BM_Process_*), whose figures these compare with. The wrapper's goal
// is at most 5 % over the VST 3 path at blocks of 128.
#include "BenchPatches.h"
#include "frame/vst3/Processor.h"
#include "platform/vst2/Vst2Wrapper.h"
#include "plugin/KorvaneFactory.h"
#include "tests/support/CQuorSynthProbe.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace korvane::vst2;

constexpr double kSampleRate = 48000.0;

// A host that answers the version request and the transport request, as a real one does every
// block.
VstTimeInfo g_time{};

intptr_t benchHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&g_time);
    default:
        return 0;
    }
}

enum class Patch
{
    Default,
    Heavy,
};

void vst2Bench(benchmark::State& state, Patch patch)
{
    const auto block = static_cast<int32_t>(state.range(0));
    g_time.tempo = 120.0;
    g_time.sampleRate = kSampleRate;
    g_time.timeSigNumerator = 4;
    g_time.timeSigDenominator = 4;
    g_time.flags = kVstTempoValid | kVstTimeSigValid;

    Steinberg::IPtr<Steinberg::IPluginFactory> factory =
        Steinberg::owned(Deva2DEV3::createKorvaneFactory());
    Steinberg::TUID cid;
    Deva2DEV3::kProcessorClassId.toTUID(cid);
    Vst2Wrapper* wrapper = Vst2Wrapper::create(factory, cid, Deva2DEV3::kVst2UniqueId, &benchHost);
    if (!wrapper)
    {
        state.SkipWithError("no wrapper");
        return;
    }
    AEffect* effect = wrapper->effect();
    auto* processor = dynamic_cast<Deva2DEV3::Processor*>(wrapper->audioProcessor());
    auto* synth = static_cast<CQuorSynth*>(processor->plugIn());
    CQuorSynthProbe(*synth).useBankFile(korvane::bench::kNoBankFile);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    effect->dispatcher(effect, effSetBlockSize, 0, block, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    if (patch == Patch::Heavy)
        korvane::bench::heavyPatch(*synth);
    synth->onNoteOn(0, 48, 100);

    std::vector<float> left(static_cast<size_t>(block)), right(left.size());
    float* outputs[2] = {left.data(), right.data()};
    for ([[maybe_unused]] auto _ : state)
    {
        effect->processReplacing(effect, nullptr, outputs, block);
        benchmark::DoNotOptimize(left.data());
    }
    const double frames = static_cast<double>(state.iterations()) * block;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["realtime_x"] =
        benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void BM_Vst2_DefaultPatch(benchmark::State& state)
{
    vst2Bench(state, Patch::Default);
}
void BM_Vst2_HeavyPatch(benchmark::State& state)
{
    vst2Bench(state, Patch::Heavy);
}

} // namespace

BENCHMARK(BM_Vst2_DefaultPatch)->Arg(32)->Arg(128)->Arg(512);
BENCHMARK(BM_Vst2_HeavyPatch)->Arg(32)->Arg(128)->Arg(512);
