#include "dsp/CQBLimitedOscillator.h"

#include <benchmark/benchmark.h>

#include <string>

// Per-sample cost of one audio oscillator as the synth drives it: render once per frame,
// through the concrete class as the synth holds it; "ns_per_sample" is the figure to read.
namespace
{

constexpr int kBlock = 512; // frames per iteration, a typical host block
// A middle-register pitch: about one frame in twelve lies inside an edge window.
constexpr double kPitch_Hz = 1000.0;
constexpr double kSampleRate_Hz = 48000.0;

struct WaveformName
{
    unsigned waveform;
    const char* name;
};

constexpr WaveformName kWaveforms[] = {
    {CQBLimitedOscillator::SAW1, "Saw1"},         {CQBLimitedOscillator::TRIFOLD, "TriFold"},
    {CQBLimitedOscillator::SINEFOLD, "SineFold"}, {CQBLimitedOscillator::TRI, "Tri"},
    {CQBLimitedOscillator::SQUARE, "Square"},     {CQBLimitedOscillator::SINE, "Sine"},
    {CQBLimitedOscillator::NOISE, "Noise"},       {CQBLimitedOscillator::SAW2, "Saw2"},
    {CQBLimitedOscillator::SAW3, "Saw3"},         {CQBLimitedOscillator::PNOISE, "PNoise"},
};

void setCounters(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// withUpdate: pitch modulation active, so the synth calls update every frame as well.
void renderOscillator(benchmark::State& state, unsigned waveform, bool withUpdate)
{
    CQBLimitedOscillator osc;
    osc.setSampleRate(kSampleRate_Hz);
    osc.m_dBaseFreq = kPitch_Hz;
    osc.m_uWaveform = waveform;
    osc.m_dPulseWidthControl = 30.0;
    osc.update();
    osc.start();
    double mod = 0.0;
    for ([[maybe_unused]] auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
        {
            if (withUpdate)
            {
                mod = mod > 1.0 ? -1.0 : mod + 0.001;
                osc.m_dPitchMod = mod;
                osc.update();
            }
            benchmark::DoNotOptimize(osc.render(nullptr));
        }
    }
    setCounters(state);
}

const bool g_registered = []
{
    for (const auto& w : kWaveforms)
        benchmark::RegisterBenchmark(("BM_CQBLimitedOscillator_" + std::string(w.name)).c_str(),
                                     renderOscillator, w.waveform, false);
    benchmark::RegisterBenchmark("BM_CQBLimitedOscillator_Saw1_UpdateEverySample", renderOscillator,
                                 CQBLimitedOscillator::SAW1, true);
    return true;
}();

} // namespace
