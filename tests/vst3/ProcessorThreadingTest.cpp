// The host's two threads at once: one calls process without pause while the other restores
// states, changes programs and parameters and saves states. Built with ThreadSanitizer this
// shows that no data is shared without a handoff.
#include "PrivateBank.h"
#include "ProcessorHost.h"

#include "synth/QuorSynthControlTable.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::PrivateBank;
using korvane::test::ProcessorHost;
using Bytes = std::vector<unsigned char>;

void append(Bytes& out, const void* value, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(value);
    out.insert(out.end(), bytes, bytes + size); // the stream and this machine are little-endian
}

// A state stream with every control at a random value of its range.
Bytes randomState(std::mt19937& random)
{
    Bytes out;
    const int64_t joystickFlag = 1;
    append(out, &joystickFlag, sizeof joystickFlag);
    for (const QuorControlRow& row : quorControlRows())
    {
        const double v = std::uniform_real_distribution<double>(row.minValue, row.maxValue)(random);
        switch (row.type)
        {
        case dataInt:
        {
            const auto i = static_cast<int32_t>(std::lround(v));
            append(out, &i, sizeof i);
            break;
        }
        case dataUInt:
        {
            const auto u = static_cast<uint32_t>(std::lround(v));
            append(out, &u, sizeof u);
            break;
        }
        case dataFloat:
        {
            const auto f = static_cast<float>(v);
            append(out, &f, sizeof f);
            break;
        }
        default:
        {
            // Only float-exact values survive the frame's single-precision round trip.
            const double d = static_cast<float>(v);
            append(out, &d, sizeof d);
            break;
        }
        }
    }
    const int16_t bypass = 0;
    append(out, &bypass, sizeof bypass);
    for (int axis = 0; axis < 2; ++axis)
    {
        const auto f = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        append(out, &f, sizeof f);
    }
    return out;
}

TEST(ProcessorThreadingTest, UiThreadCallsDuringProcessingShareNothingUnsafely)
{
    ProcessorHost host;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    const PrivateBank bank(synth);
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<long> blocks{0};

    std::thread audio(
        [&]
        {
            for (long k = 0; !stop.load(); ++k)
            {
                if (k % 40 == 0)
                    host.events.noteOn(3, static_cast<int16>(48 + k % 24), 0.9f);
                if (k % 40 == 20)
                    host.events.noteOff(7, static_cast<int16>(48 + (k - 20) % 24), 0.0f);
                host.process(64);
                for (int s = 0; s < 64; ++s)
                    if (!std::isfinite(host.left[s]) || !std::isfinite(host.right[s]))
                        finite = false;
                ++blocks;
            }
        });

    std::mt19937 random(20261214);
    const ParamID presets = 0x70727374;
    const auto parameterCount = static_cast<ParamID>(quorControlRows().size());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    Bytes last;
    while (std::chrono::steady_clock::now() < until)
    {
        last = randomState(random);
        EXPECT_EQ(host.setState(last), kResultOk);
        EXPECT_EQ(host.setState(last, true), kResultOk);
        EXPECT_EQ(host.state(), last) << "getState shows the restored values at once";
        const ParamID id = std::uniform_int_distribution<ParamID>(0, parameterCount - 1)(random);
        host.processor->setParamNormalized(id, std::uniform_real_distribution<>(0, 1)(random));
        host.processor->setParamNormalized(presets, 0.0);
        host.processor->receiveText("VSTGUITimerPing");
        host.state();
    }
    last = randomState(random);
    ASSERT_EQ(host.setState(last), kResultOk);
    // Let the audio thread take the last state.
    const long seen = blocks.load();
    while (blocks.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GT(blocks.load(), 10);
    EXPECT_EQ(host.state(), last);
    // With processing stopped the state is read from the synth's own variables.
    host.processor->setActive(false);
    EXPECT_EQ(host.state(), last);
    host.processor->setActive(true);
}

TEST(ProcessorThreadingTest, WithProcessingStoppedAStateAppliesAtOnce)
{
    ProcessorHost host;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    host.processor->setActive(false);
    std::mt19937 random(7);
    const Bytes state = randomState(random);
    ASSERT_EQ(host.setState(state), kResultOk);
    const Bytes& expected = state;
    // A smoothed control is stored at once; it glides there while the synth renders.
    const QuorControlRow& fm = *findQuorControlById(QuorControlId::m_FM2);
    ASSERT_TRUE(fm.smoothed);
    const QuorControlRow& fc = *findQuorControlById(QuorControlId::m_dFcControl);
    EXPECT_EQ(synth.getPlain(fc.position), synth.hostPlain(fc.position));
    EXPECT_EQ(host.state(), expected);
    host.processor->setActive(true);
    host.render(48000 / 2);
    host.processor->setActive(false);
    EXPECT_EQ(synth.getPlain(fm.position), synth.hostPlain(fm.position)) << "settled";
    EXPECT_EQ(host.state(), expected);
    host.processor->setActive(true);
}

} // namespace
