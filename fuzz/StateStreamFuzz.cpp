// The state stream is our main outside input: a host hands back whatever bytes a project file
// holds. Any stream, given to the component and to its controller while the host processes,
// must leave every control inside its range, render finite audio with a note playing, and
// save a state again.
//
// One processor serves every input, for speed. Each input starts from the default state
// (a restore writes every control, so the controls depend only on the input); the voice's
// signal state (filter memories, envelope, delay lines) carries over from earlier inputs.
#include "frame/vst3/Processor.h"
#include "synth/CQuorSynth.h"
#include "tests/support/Vst3HostFakes.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kBlock = 64;
constexpr double kSampleRate = 48000.0;

CPlugIn* makeQuorSynth()
{
    return new CQuorSynth;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// A read-only stream over the fuzzer's bytes.
tresult restore(Deva2DEV3::Processor& processor, const uint8_t* data, size_t size, bool component)
{
    MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
    return component ? processor.setComponentState(&stream) : processor.setState(&stream);
}

struct Fixture
{
    Fixture()
    {
        // The synth reads and writes its bank under XDG_DATA_HOME: never the user's.
        std::string folder = "/tmp/korvane-fuzz-XXXXXX";
        check(mkdtemp(folder.data()) != nullptr);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);

        processor = new Deva2DEV3::Processor(&makeQuorSynth);
        check(processor->initialize(nullptr) == kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 256, kSampleRate};
        check(processor->setupProcessing(setup) == kResultOk);
        check(processor->setActive(true) == kResultOk);

        MemoryStream saved;
        check(processor->getState(&saved) == kResultOk);
        const auto* bytes = reinterpret_cast<const uint8_t*>(saved.getData());
        defaultState.assign(bytes, bytes + saved.getSize());
    }

    // One block with the events given; false when any sample is no number.
    bool render(korvane::test::HostEventList& events)
    {
        float* channels[2] = {left, right};
        AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        ProcessContext context{};
        context.state = ProcessContext::kTempoValid;
        context.tempo = 120.0;
        context.sampleRate = kSampleRate;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = kBlock;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputEvents = &events;
        data.processContext = &context;
        check(processor->process(data) == kResultOk);
        for (int32 i = 0; i < kBlock; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        return true;
    }

    Deva2DEV3::Processor* processor = nullptr;
    std::vector<uint8_t> defaultState;
    float left[kBlock] = {};
    float right[kBlock] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    Deva2DEV3::Processor& processor = *fixture.processor;
    const std::vector<uint8_t>& defaults = fixture.defaultState;
    for (bool component : {false, true})
    {
        check(restore(processor, defaults.data(), defaults.size(), component) == kResultOk);
        restore(processor, data, size, component); // a short stream is refused, in part kept
    }

    const CPlugIn& plugIn = *processor.plugIn();
    for (uint32_t i = 0; i < plugIn.m_controlCount; ++i)
    {
        const CControlSpec& d = *plugIn.controlAt(i);
        const float v = plugIn.hostPlain(i);
        if (d.dataType != dataNone)
            check(std::isfinite(v) && v >= d.minValue && v <= d.maxValue);
    }

    korvane::test::HostEventList events;
    events.noteOn(0, 60, 0.8f);
    check(fixture.render(events));
    events.clear();
    events.noteOff(kBlock / 2, 60, 0.0f);
    check(fixture.render(events));

    MemoryStream saved;
    check(processor.getState(&saved) == kResultOk);
    return 0;
}
