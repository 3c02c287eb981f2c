#pragma once

// A small VST 2.4 host for the tests: loads the built module the way a Linux VST 2 host does,
// creates instances through VSTPluginMain, answers the plug-in's calls and records them, and
// drives the usual sequence (open, sample rate, block size, resume, events, processReplacing,
// suspend, close).

#include "vst2/host/HostAbi.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvane::test::vst2host
{

struct HostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// The host side: its answers, and what the plug-in asked of it.
class TestHost
{
public:
    TestHost();

    // The module's VST 2 entry, loaded once per process (the module stays loaded); null with a
    // test failure when the module or the symbol is missing.
    static EntryFunction entry();

    // A new instance through VSTPluginMain; null when the plug-in declined.
    Plug* create();

    intptr_t answer(Plug* plug, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt);
    std::size_t count(int32_t opcode) const;
    // The calls of one kind, in order.
    std::vector<HostCall> callsOf(int32_t opcode) const;

    intptr_t versionAnswer = 2400;
    // What the host says to audioMasterSizeWindow.
    intptr_t sizeWindowAnswer = 1;
    bool transportAvailable = true;
    Transport transport;
    std::vector<HostCall> calls;
};

MidiMessageEvent noteOn(int32_t frame, int note, int velocity, int channel = 0);
MidiMessageEvent noteOff(int32_t frame, int note, int velocity = 0, int channel = 0);
MidiMessageEvent controller(int32_t frame, int number, int value, int channel = 0);
// value14: 0 .. 16383, 8192 is the centre.
MidiMessageEvent pitchBend(int32_t frame, int value14, int channel = 0);

// One plug-in instance, opened on creation and closed on destruction.
class Instance
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int32_t kBlockSize = 128;

    explicit Instance(TestHost& host);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return plug != nullptr; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    // Sample rate, block size and resume, as a host does before playing.
    void start(double sampleRate = kSampleRate, int32_t blockSize = kBlockSize);
    void stop();

    void send(const std::vector<MidiMessageEvent>& events);
    // Renders whole blocks of kBlockSize (or the size given to start); the events of block b
    // are sent before it; the host's transport moves on with every block. Returns the left channel;
    // the right one in *right when asked.
    std::vector<double> render(int blocks,
                               const std::map<int, std::vector<MidiMessageEvent>>& events = {},
                               std::vector<double>* right = nullptr);

    void setParameter(int32_t index, float value);
    float parameter(int32_t index);
    // A text the plug-in writes into a host buffer of limit + 1 bytes. Fails the test when it
    // writes beyond the buffer or leaves no terminator in it.
    std::string text(int32_t opcode, int32_t index, std::size_t limit);
    // The full parameter title, from effGetParameterProperties.
    std::string parameterTitle(int32_t index);
    // Index of the parameter with this title; -1 (and a test failure) when there is none.
    int32_t parameterIndex(const std::string& title);

    std::vector<unsigned char> chunk(bool program = false);
    intptr_t setChunk(const std::vector<unsigned char>& bytes, bool program = false);

    TestHost& host;
    Plug* plug = nullptr;

private:
    int32_t m_blockSize = kBlockSize;
    bool m_started = false;
};

// Every oscillator plays a sine at the played note: a held note is a pure tone.
void selectPureSinePatch(Instance& instance);

} // namespace korvane::test::vst2host
