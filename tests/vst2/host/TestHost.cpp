/*
 * Runs the host side of a plug-in's life. TestHost::create calls the module's entry and ties the
 * returned record to the host; Instance opens that record, drives it through the dispatcher and
 * the process pointer, and closes it. Calls coming back from the plug-in arrive in hostCallback,
 * which finds the right TestHost, and answer records and answers them. An Instance keeps a
 * reference to its TestHost and its destructor still calls the plug-in, so the host has to be
 * declared first and outlive it.
 */
#include "vst2/host/TestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace korvane::test::vst2host
{

namespace
{
// The host a plug-in calls while VSTPluginMain runs, before its record knows the host.
thread_local TestHost* t_creatingHost = nullptr;

// A C callback has no room for an object, so the host is found through plug->user, or through
// t_creatingHost while there is no record or its user field is empty. With neither, the answer is
// 0.
intptr_t hostCallback(Plug* plug, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                      float opt)
{
    TestHost* host = plug && plug->user ? static_cast<TestHost*>(plug->user) : t_creatingHost;
    return host ? host->answer(plug, opcode, index, value, ptr, opt) : 0;
}

// Data bytes are cut to seven bits, so 200 becomes 72; the status byte passes as given, which
// leaves the channel's range of 0 to 15 to the caller.
MidiMessageEvent message(int32_t frame, int status, int data1, int data2)
{
    MidiMessageEvent e;
    e.deltaFrames = frame;
    e.bytes[0] = static_cast<unsigned char>(status);
    e.bytes[1] = static_cast<unsigned char>(data1 & 0x7F);
    e.bytes[2] = static_cast<unsigned char>(data2 & 0x7F);
    return e;
}

// Neither zero nor ASCII, so it passes neither for a terminator nor for a plain text byte.
constexpr unsigned char kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 64;
} // namespace

TestHost::TestHost()
{
    // The rate here is a default: a test that starts an instance at another rate sets
    // transport.sampleRate itself.
    transport.sampleRate = Instance::kSampleRate;
    transport.tempo = 120.0;
    transport.flags = transportflag::tempoValid | transportflag::timeSignatureValid;
}

EntryFunction TestHost::entry()
{
    // A function-local static, so dlopen runs once, and a failed load stays null for the whole
    // process. RTLD_NOW makes an unresolved symbol fail here and not at a later call.
    static void* module = dlopen(KORVANE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        // dlerror reports an error once and then returns null, which happens when entry is called
        // again after a failed load; hence the fallback in the message.
        const char* error = dlerror();
        ADD_FAILURE() << "cannot load " << KORVANE_MODULE_PATH << ": " << (error ? error : "");
        return nullptr;
    }
    auto entryPoint = reinterpret_cast<EntryFunction>(dlsym(module, "VSTPluginMain"));
    if (!entryPoint)
        ADD_FAILURE() << "VSTPluginMain is not exported";
    return entryPoint;
}

Plug* TestHost::create()
{
    const EntryFunction main = entry();
    if (!main)
        return nullptr;
    // The plug-in may call back before main returns, when no record points to this host yet. Set
    // around that one call and cleared after it, so a later call without a record is answered 0.
    t_creatingHost = this;
    Plug* plug = main(&hostCallback);
    t_creatingHost = nullptr;
    if (plug)
        plug->user = this;
    return plug;
}

// The call is recorded before it is answered, so opcodes that fall through to 0 are in calls too.
intptr_t TestHost::answer(Plug*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    calls.push_back({opcode, index, value, opt});
    switch (opcode)
    {
    case hostop::version:
        return versionAnswer;
    case hostop::getTime:
        // Hands out the address of the member itself: changes to transport show in the next
        // request, and the pointer holds as long as this host does.
        return transportAvailable ? reinterpret_cast<intptr_t>(&transport) : 0;
    case hostop::getSampleRate:
        return static_cast<intptr_t>(Instance::kSampleRate);
    case hostop::getBlockSize:
        return Instance::kBlockSize;
    case hostop::currentProcessLevel:
        return 2; // real time
    case hostop::sizeWindow:
        return sizeWindowAnswer;
    default:
        return 0;
    }
}

std::size_t TestHost::count(int32_t opcode) const
{
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

std::vector<HostCall> TestHost::callsOf(int32_t opcode) const
{
    std::vector<HostCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const HostCall& c) { return c.opcode == opcode; });
    return found;
}

MidiMessageEvent noteOn(int32_t frame, int note, int velocity, int channel)
{
    return message(frame, 0x90 | channel, note, velocity);
}

MidiMessageEvent noteOff(int32_t frame, int note, int velocity, int channel)
{
    return message(frame, 0x80 | channel, note, velocity);
}

MidiMessageEvent controller(int32_t frame, int number, int value, int channel)
{
    return message(frame, 0xB0 | channel, number, value);
}

MidiMessageEvent pitchBend(int32_t frame, int value14, int channel)
{
    // Low seven bits first: 12000 is 93 * 128 + 96, so the data bytes are 96 and 93; the centre
    // 8192 gives 0 and 64.
    return message(frame, 0xE0 | channel, value14 & 0x7F, (value14 >> 7) & 0x7F);
}

Instance::Instance(TestHost& host) : host(host)
{
    // When the plug-in declines, plug stays null, open is not sent and valid() is false. dispatch
    // then returns 0, but render, setParameter and parameter read the record directly and need a
    // valid instance.
    plug = host.create();
    if (plug)
        dispatch(op::open);
}

Instance::~Instance()
{
    if (!plug)
        return;
    // Suspend comes before close, and close is the last use of plug.
    stop();
    dispatch(op::close);
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return plug ? plug->dispatcher(plug, opcode, index, value, ptr, opt) : 0;
}

void Instance::start(double sampleRate, int32_t blockSize)
{
    // render sizes its buffers by this value, so it must match the size announced to the plug-in.
    m_blockSize = blockSize;
    dispatch(op::setSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(op::setBlockSize, 0, blockSize);
    dispatch(op::mainsChanged, 0, 1);
    m_started = true;
}

void Instance::stop()
{
    if (!m_started)
        return;
    // m_started makes stop harmless when repeated, so a test may call it and the destructor may
    // call it again.
    dispatch(op::mainsChanged, 0, 0);
    m_started = false;
}

void Instance::send(const std::vector<MidiMessageEvent>& events)
{
    // The block carries non-const pointers, so it points to copies; these and the storage live
    // until dispatch returns.
    std::vector<MidiMessageEvent> copies = events;
    // Header plus one pointer per message, with room for at least two: three messages take 16 + 3
    // * 8 = 40 bytes, and an empty list still takes 32, enough for an EventBlock<1>.
    std::vector<unsigned char> storage(offsetof(EventBlock<1>, events) +
                                       sizeof(void*) * std::max<std::size_t>(copies.size(), 2));
    auto* block = reinterpret_cast<EventBlock<1>*>(storage.data());
    block->count = static_cast<int32_t>(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
        block->events[i] = &copies[i];
    dispatch(op::processEvents, 0, 0, block);
}

std::vector<double> Instance::render(int blocks,
                                     const std::map<int, std::vector<MidiMessageEvent>>& events,
                                     std::vector<double>* right)
{
    // The floats are widened to double without loss, so tests can compare results sample for
    // sample.
    std::vector<float> left(static_cast<std::size_t>(m_blockSize)), other(left.size());
    float* outputs[2] = {left.data(), other.data()};
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(blocks) * left.size());
    if (right)
        right->clear();
    for (int b = 0; b < blocks; ++b)
    {
        if (const auto due = events.find(b); due != events.end())
            send(due->second);
        // The host's buffers hold garbage: the plug-in replaces every sample.
        std::fill(left.begin(), left.end(), 12345.0f);
        std::fill(other.begin(), other.end(), 12345.0f);
        plug->processReplacing(plug, nullptr, outputs, m_blockSize);
        // The transport belongs to the host, so instances sharing one host move the same position
        // on.
        host.transport.samplePosition += m_blockSize;
        out.insert(out.end(), left.begin(), left.end());
        if (right)
            right->insert(right->end(), other.begin(), other.end());
    }
    return out;
}

void Instance::setParameter(int32_t index, float value)
{
    plug->setParameter(plug, index, value);
}

float Instance::parameter(int32_t index)
{
    return plug->getParameter(plug, index);
}

std::string Instance::text(int32_t opcode, int32_t index, std::size_t limit)
{
    // With limit 8 the text may use bytes 0 to 8, and the guard covers 9 to 72. The text part is
    // filled too: an opcode that writes nothing then fails as unterminated and does not pass as an
    // empty text.
    std::vector<unsigned char> buffer(limit + 1 + kGuardBytes, kGuard);
    dispatch(opcode, index, 0, buffer.data());
    for (std::size_t i = limit + 1; i < buffer.size(); ++i)
        if (buffer[i] != kGuard)
        {
            ADD_FAILURE() << "opcode " << opcode << " index " << index << " wrote beyond "
                          << limit + 1 << " bytes";
            break;
        }
    const auto end =
        std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(limit + 1), '\0');
    if (end == buffer.begin() + static_cast<std::ptrdiff_t>(limit + 1))
    {
        ADD_FAILURE() << "opcode " << opcode << " index " << index << " left no terminator";
        return {};
    }
    return std::string(buffer.begin(), end);
}

std::string Instance::parameterTitle(int32_t index)
{
    ParameterProperties properties;
    // Filled with a non-zero byte so that a terminator found in the label was written by the
    // plug-in.
    std::memset(&properties, 0xA5, sizeof(properties));
    if (dispatch(op::getParameterProperties, index, 0, &properties) != 1)
        return {};
    const char* end =
        static_cast<const char*>(std::memchr(properties.label, 0, sizeof(properties.label)));
    if (!end)
    {
        ADD_FAILURE() << "parameter " << index << ": properties label without terminator";
        return {};
    }
    return std::string(static_cast<const char*>(properties.label), end);
}

int32_t Instance::parameterIndex(const std::string& title)
{
    // Compares full titles, as names cut to eight characters can coincide; the first match wins.
    for (int32_t i = 0; i < plug->numParams; ++i)
        if (parameterTitle(i) == title)
            return i;
    ADD_FAILURE() << "no parameter titled \"" << title << "\"";
    return -1;
}

std::vector<unsigned char> Instance::chunk(bool program)
{
    void* data = nullptr;
    // The plug-in puts the address of its own bytes into data; they are copied at once, so the
    // result does not depend on how long that memory stays as it is.
    const intptr_t size = dispatch(op::getChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

intptr_t Instance::setChunk(const std::vector<unsigned char>& bytes, bool program)
{
    // A copy of the host's own, as a host hands over bytes it read from a project.
    std::vector<unsigned char> copy = bytes;
    // Index 1 means the program and 0 the bank, as in chunk; the byte count goes in value.
    return dispatch(op::setChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

void selectPureSinePatch(Instance& instance)
{
    // Ten waveforms, SINE is entry 5; semitone entry 12 of 25 is no offset; cents span -50..50.
    constexpr float kSine = 5.0f / 9.0f;
    // Entry 5 of ten is 5 / (10 - 1), as the first entry is 0 and the last is 1.
    for (const char* title : {"Osc Waveform", "Osc Waveform2", "Osc Waveform3"})
        instance.setParameter(instance.parameterIndex(title), kSine);
    // Both ranges have their zero in the middle: 12 / 24 = 0.5 for the semitones, and -50 + 0.5 *
    // 100 = 0 for the cents.
    for (const char* title : {"m_osc2sem", "m_osc3sem", "Cents2", "Cents3"})
        instance.setParameter(instance.parameterIndex(title), 0.5f);
}

} // namespace korvane::test::vst2host
