// Whole-synth rendering cost: frames per second and the real-time factor at 48 kHz.
#include "BenchPatches.h"
#include "tests/support/CQuorSynthProbe.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using korvane::bench::heavyPatch;

constexpr int kSampleRate = 48000;
constexpr uint32_t kBlock = 128; // the same block as the process benchmark, to compare the two

std::unique_ptr<CQuorSynth> makeSynth()
{
    auto s = std::make_unique<CQuorSynth>();
    CQuorSynthProbe(*s).useBankFile(korvane::bench::kNoBankFile);
    s->m_sampleRate = kSampleRate;
    HostInfo host;
    host.tempoBpm = 120.0;
    FrameworkMessage msg;
    msg.data = &host;
    s->onFrameworkMessage(kTransportUpdate, &msg);
    s->prepareToRender();
    return s;
}

void renderSynth(benchmark::State& state, bool heavy)
{
    auto s = makeSynth();
    if (heavy)
        heavyPatch(*s);
    std::vector<float> l(kBlock), r(kBlock);
    float* outputs[2] = {l.data(), r.data()};
    s->onNoteOn(0, 48, 100);
    for ([[maybe_unused]] auto _ : state)
    {
        s->renderBlock(nullptr, outputs, 2, kBlock);
        benchmark::DoNotOptimize(l.data());
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Seconds of audio rendered per second of CPU: above 1 is faster than real time.
    state.counters["realtime_x"] =
        benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
}

void BM_CQuorSynth_DefaultPatch(benchmark::State& state)
{
    renderSynth(state, false);
}
void BM_CQuorSynth_HeavyPatch(benchmark::State& state)
{
    renderSynth(state, true);
}

} // namespace

BENCHMARK(BM_CQuorSynth_DefaultPatch);
BENCHMARK(BM_CQuorSynth_HeavyPatch);
