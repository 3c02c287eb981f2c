// Whole-synth rendering cost: frames per second and the real-time factor at 48 kHz.
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
namespace Id = QuorControlId;

constexpr int kSampleRate = 48000;
constexpr uint32_t kBlock = 128; // the same block as the process benchmark, to compare the two

void set(CQuorSynth& s, int id, double value)
{
    s.setPlain(findQuorControlById(id)->position, static_cast<float>(value));
}

std::unique_ptr<CQuorSynth> makeSynth()
{
    auto s = std::make_unique<CQuorSynth>();
    // A path that cannot exist keeps the benchmark away from the user's bank file.
    s->m_presetBank.m_bankFilePath = "/dev/null/banx.data";
    s->m_sampleRate = kSampleRate;
    HostInfo host;
    host.tempoBpm = 120.0;
    FrameworkMessage msg;
    msg.data = &host;
    s->onFrameworkMessage(kTransportUpdate, &msg);
    s->prepareToRender();
    return s;
}

// Three oscillators with FM, pitch and pulse-width modulation, routing P with a ladder and a
// diode filter, delay on.
void heavyPatch(CQuorSynth& s)
{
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

void renderSynth(benchmark::State& state, bool heavy)
{
    auto s = makeSynth();
    if (heavy)
        heavyPatch(*s);
    std::vector<float> l(kBlock), r(kBlock);
    float* outputs[2] = {l.data(), r.data()};
    s->onNoteOn(0, 48, 100);
    for (auto _ : state)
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
