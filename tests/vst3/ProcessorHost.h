/*
 * Takes a processor through the calls a host makes, initialize, setupProcessing, then setActive,
 * and feeds it blocks from queues the test fills. A test adds to events and changes and calls
 * process, which passes both on and empties them; render repeats that call, so queued input lands
 * in its first block alone. The buffers, set-up and transport are public, so a test can bend them
 * between blocks. The free functions help tests that bring their own plug-in or inspect the
 * published parameters.
 */
#pragma once

// A small in-process host for the processor: parameter changes, events, transport and output
// buffers, driven through the real VST 3 interfaces.

#include "frame/vst3/Processor.h"
#include "plugin/KorvaneFactory.h"
#include "support/Vst3HostFakes.h"
#include "synth/CQuorSynth.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace korvane::test
{

// The product's plug-in, for the processor's default host.
inline CPlugIn* makeQuorSynth()
{
    return Deva2DEV3::makeKorvaneSynth();
}

// Owns a processor and plays host to it.
class ProcessorHost
{
public:
    using Processor = Deva2DEV3::Processor;

    // Leaves the processor active; a test that needs it stopped calls setActive(false) itself. The
    // checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    explicit ProcessorHost(CPlugIn* (*makePlugIn)() = &makeQuorSynth, double sampleRate = 48000,
                           Steinberg::int32 maxBlock = 512)
        : processor(new Processor(makePlugIn))
    {
        EXPECT_EQ(processor->initialize(nullptr), Steinberg::kResultOk);
        setup.processMode = Steinberg::Vst::kRealtime;
        setup.symbolicSampleSize = Steinberg::Vst::kSample32;
        setup.maxSamplesPerBlock = maxBlock;
        setup.sampleRate = sampleRate;
        EXPECT_EQ(processor->setupProcessing(setup), Steinberg::kResultOk);
        EXPECT_EQ(processor->setActive(true), Steinberg::kResultOk);
        // Room for four times the announced block: with 512, 2048 samples a side. process does not
        // check frames against this, so a test must stay within it.
        left.resize(static_cast<size_t>(maxBlock) * 4);
        right.resize(left.size());
        context.state = Steinberg::Vst::ProcessContext::kTempoValid;
        context.tempo = 120.0;
        context.sampleRate = sampleRate;
    }

    // Undoes the set-up in reverse. The processor is reference counted, so release gives up the
    // reference from new; it must not be deleted directly.
    ~ProcessorHost()
    {
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }

    // A copy would release the same processor a second time.
    ProcessorHost(const ProcessorHost&) = delete;
    ProcessorHost& operator=(const ProcessorHost&) = delete;

    // One block; events and parameter changes are those currently queued, then cleared.
    Steinberg::tresult process(Steinberg::int32 frames)
    {
        // Taken anew for each block, so the pointers hold even if a test has resized the buffers
        // in between.
        channelPointers[0] = left.data();
        channelPointers[1] = right.data();
        Steinberg::Vst::AudioBusBuffers out{};
        out.numChannels = 2;
        out.channelBuffers32 = channelPointers;
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputChanges;
        // With withTransport false the processor gets no context at all, as from a host without a
        // transport.
        data.processContext = withTransport ? &context : nullptr;
        const Steinberg::tresult result = processor->process(data);
        // Cleared even after a failed call, so the next block does not resend them. outputChanges
        // is not cleared here.
        events.clear();
        changes.clear();
        context.projectTimeSamples += frames;
        return result;
    }

    // Renders frames in blocks and returns the left channel.
    std::vector<double> render(size_t frames, Steinberg::int32 block = 128)
    {
        std::vector<double> out;
        for (size_t done = 0; done < frames;)
        {
            // The last block takes what is left: 4800 frames in blocks of 128 make 37 full blocks
            // and one of 64. block must be above 0, or the loop would not advance.
            const auto n = static_cast<Steinberg::int32>(std::min<size_t>(block, frames - done));
            process(n);
            out.insert(out.end(), left.begin(), left.begin() + n);
            done += static_cast<size_t>(n);
        }
        return out;
    }

    std::vector<unsigned char> state()
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(processor->getState(&stream), Steinberg::kResultOk);
        const auto* bytes = reinterpret_cast<const unsigned char*>(stream.getData());
        return {bytes, bytes + stream.getSize()};
    }

    // component chooses the side that reads the bytes: false the processor's, true the
    // controller's. A host restoring a project calls both, and so do tests that check both.
    Steinberg::tresult setState(const std::vector<unsigned char>& bytes, bool component = false)
    {
        Steinberg::MemoryStream stream;
        Steinberg::int32 written = 0;
        stream.write(const_cast<unsigned char*>(bytes.data()),
                     static_cast<Steinberg::int32>(bytes.size()), &written);
        // Writing left the position at the end, where a read would find nothing.
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        return component ? processor->setComponentState(&stream) : processor->setState(&stream);
    }

    Processor* processor;
    Steinberg::Vst::ProcessSetup setup{};
    Steinberg::Vst::ProcessContext context{};
    bool withTransport = true;
    HostEventList events;
    HostParameterChanges changes;
    HostParameterChanges outputChanges;
    std::vector<float> left, right;
    float* channelPointers[2] = {nullptr, nullptr};
};

// A control descriptor bound to a variable; its data type follows the variable's type.
template <typename T>
CControlSpec boundControl(uint32_t id, const char* name, T* target, float lo, float hi)
{
    CControlSpec d;
    d.id = id;
    d.displayName = name;
    d.minValue = lo;
    d.maxValue = hi;
    // The last branch takes whatever is not int, float or double as unsigned; a pointer that does
    // not convert to uintTarget's type fails to compile.
    if constexpr (std::is_same_v<T, int>)
        d.dataType = dataInt, d.intTarget = target;
    else if constexpr (std::is_same_v<T, float>)
        d.dataType = dataFloat, d.floatTarget = target;
    else if constexpr (std::is_same_v<T, double>)
        d.dataType = dataDouble, d.doubleTarget = target;
    else
        d.dataType = dataUInt, d.uintTarget = target;
    return d;
}

// The published parameter with this id; its id stays 0xFFFFFFFF when there is none.
inline Steinberg::Vst::ParameterInfo parameterInfo(Steinberg::Vst::IEditController& controller,
                                                   Steinberg::Vst::ParamID id)
{
    Steinberg::Vst::ParameterInfo info{};
    for (Steinberg::int32 index = 0; index < controller.getParameterCount(); ++index)
        if (controller.getParameterInfo(index, info) == Steinberg::kResultOk && info.id == id)
            return info;
    // The loop leaves the last parameter it read in info, so that is wiped before the id is
    // marked.
    info = {};
    info.id = 0xFFFFFFFFu;
    return info;
}

// Keeps the low byte of each character, so text beyond ASCII comes out wrong. A null pointer gives
// an empty string.
inline std::string toAscii(const Steinberg::Vst::TChar* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

} // namespace korvane::test
