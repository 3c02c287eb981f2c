/*
 * Mirrors, as plain structs and constants, the binary layout and numbers through which a host and
 * a VST 2.4 plug-in talk. The host hands EntryFunction a callback and gets a Plug record back;
 * from then on it calls the plug-in through the record's function pointers, with the op numbers,
 * and the plug-in calls the host through the callback, with the hostop numbers. The remaining
 * structs are what the ptr argument or a callback's answer points to. Both sides read the same
 * memory, so field order, widths and padding are the contract, and the size assertions stop the
 * build when a struct changes size.
 */
#pragma once

// The test host's own view of the VST 2.4 binary interface, kept apart from the plug-in's
// declarations (platform/vst2/Vst2Abi.h) so a mistake in one is not repeated in the other.
// Written from the published facts of the ABI; only what the host side uses is declared.

#include <cstddef>
#include <cstdint>

namespace korvane::test::vst2host
{

struct Plug;

using HostCallback = intptr_t (*)(Plug*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using EntryFunction = Plug* (*)(HostCallback);

// The effect record, as the host reads it.
struct Plug
{
    int32_t magic;
    // One function carries all the op numbers; which of index, value, ptr and opt is read depends
    // on the opcode. The sample rate travels in opt, the block size in value, a text buffer in
    // ptr.
    intptr_t (*dispatcher)(Plug*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                           float opt);
    void (*process)(Plug*, float** in, float** out, int32_t frames);
    void (*setParameter)(Plug*, int32_t index, float value);
    float (*getParameter)(Plug*, int32_t index);
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    // Four bytes of padding come before this field on a 64-bit build: flags ends at offset 60 and
    // a pointer-sized integer has to start at 64.
    intptr_t reserved[2];
    int32_t initialDelay;
    int32_t unusedQualities[2];
    float unusedRatio;
    void* object;
    // TestHost::create stores its own address here, and the callback reads it back to find the
    // host a call belongs to.
    void* user;
    int32_t uniqueID;
    int32_t version;
    void (*processReplacing)(Plug*, float** in, float** out, int32_t frames);
    void (*processDoubleReplacing)(Plug*, double** in, double** out, int32_t frames);
    char future[56];
};
// Checks the total and not the order: two fields of equal width could swap places and still give
// 192, so compare offsets by hand when touching the record.
static_assert(sizeof(Plug) == 192, "the effect record is 192 bytes on x86_64");

// The first character lands in the highest byte: 'V', 's', 't', 'P' gives 0x56737450. The
// characters must be ASCII, as a negative char would sign-extend and set the bytes above its own.
constexpr int32_t fourCharacters(char a, char b, char c, char d)
{
    return (static_cast<int32_t>(a) << 24) | (static_cast<int32_t>(b) << 16) |
           (static_cast<int32_t>(c) << 8) | static_cast<int32_t>(d);
}
constexpr int32_t kMagic = fourCharacters('V', 's', 't', 'P');

namespace flag
{
// Single bits of Plug::flags, to be tested with & because a plug-in sets several at once.
constexpr int32_t hasEditor = 1;
constexpr int32_t canReplacing = 1 << 4;
constexpr int32_t programChunks = 1 << 5;
constexpr int32_t isSynth = 1 << 8;
constexpr int32_t canDoubleReplacing = 1 << 12;
} // namespace flag

// Host -> plug-in.
namespace op
{
// The numbers are fixed by the interface and have gaps; the tests send some of the missing ones as
// unknown opcodes.
constexpr int32_t open = 0;
constexpr int32_t close = 1;
constexpr int32_t setProgram = 2;
constexpr int32_t getProgram = 3;
constexpr int32_t setProgramName = 4;
constexpr int32_t getProgramName = 5;
constexpr int32_t getParamLabel = 6;
constexpr int32_t getParamDisplay = 7;
constexpr int32_t getParamName = 8;
constexpr int32_t setSampleRate = 10;
constexpr int32_t setBlockSize = 11;
constexpr int32_t mainsChanged = 12;
constexpr int32_t editGetRect = 13;
constexpr int32_t editOpen = 14;
constexpr int32_t editClose = 15;
constexpr int32_t editIdle = 19;
constexpr int32_t getChunk = 23;
constexpr int32_t setChunk = 24;
constexpr int32_t processEvents = 25;
constexpr int32_t canBeAutomated = 26;
constexpr int32_t string2Parameter = 27;
constexpr int32_t getProgramNameIndexed = 29;
constexpr int32_t getInputProperties = 33;
constexpr int32_t getOutputProperties = 34;
constexpr int32_t getPlugCategory = 35;
constexpr int32_t setSpeakerArrangement = 42;
constexpr int32_t setBypass = 44;
constexpr int32_t getEffectName = 45;
constexpr int32_t getVendorString = 47;
constexpr int32_t getProductString = 48;
constexpr int32_t getVendorVersion = 49;
constexpr int32_t canDo = 51;
constexpr int32_t getTailSize = 52;
constexpr int32_t getParameterProperties = 56;
constexpr int32_t getVstVersion = 58;
constexpr int32_t startProcess = 71;
constexpr int32_t stopProcess = 72;
constexpr int32_t setProcessPrecision = 77;
constexpr int32_t getNumMidiInputChannels = 78;
constexpr int32_t getNumMidiOutputChannels = 79;
} // namespace op

// Plug-in -> host.
namespace hostop
{
// A numbering separate from op: 15 is sizeWindow in this direction and editClose in the other.
constexpr int32_t automate = 0;
constexpr int32_t version = 1;
constexpr int32_t getTime = 7;
constexpr int32_t ioChanged = 13;
constexpr int32_t sizeWindow = 15;
constexpr int32_t getSampleRate = 16;
constexpr int32_t getBlockSize = 17;
constexpr int32_t currentProcessLevel = 23;
constexpr int32_t updateDisplay = 42;
constexpr int32_t beginEdit = 43;
constexpr int32_t endEdit = 44;
} // namespace hostop

// The editor's size in pixels, as effEditGetRect points to it.
struct EditorRect
{
    // 16 bits a side, in the order top, left, bottom, right; the width is right - left and the
    // height bottom - top.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(EditorRect) == 8);

// Texts: the limit in characters; the buffer holds one byte more for the terminator.
constexpr std::size_t kParamTextLimit = 8;
constexpr std::size_t kProgramNameLimit = 24;
constexpr std::size_t kEffectNameLimit = 32;
constexpr std::size_t kVendorLimit = 64;
constexpr std::size_t kProductLimit = 64;

struct MidiMessageEvent
{
    int32_t type = 1; // MIDI
    // 32, the whole struct with type and byteSize themselves, as the assertion below confirms.
    int32_t byteSize = static_cast<int32_t>(sizeof(MidiMessageEvent));
    int32_t deltaFrames = 0;
    int32_t flags = 0;
    int32_t noteLength = 0;
    int32_t noteOffset = 0;
    // Status, then two data bytes; the fourth stays zero for the messages built here.
    unsigned char bytes[4] = {0, 0, 0, 0};
    signed char detune = 0;
    unsigned char noteOffVelocity = 0;
    char reserved[2] = {0, 0};
};
static_assert(sizeof(MidiMessageEvent) == 32);

// Any event: what the host sends that is not MIDI (system exclusive, type 6) starts the same.
struct GenericEvent
{
    int32_t type = 6;
    int32_t byteSize = 16;
    int32_t deltaFrames = 0;
    int32_t flags = 0;
    char body[16] = {};
};

// The list of events of effProcessEvents: a count, then that many pointers.
template <std::size_t N>
struct EventBlock
{
    int32_t count = 0;
    intptr_t reserved = 0;
    // Standard C++ has no zero-length array, so EventBlock<0> still holds one null slot.
    void* events[N == 0 ? 1 : N] = {};
};
// The count takes 4 bytes, 4 more are padding and reserved takes 8, so the pointers begin at 16.
static_assert(offsetof(EventBlock<2>, events) == 16);

struct Transport
{
    double samplePosition = 0.0;
    double sampleRate = 0.0;
    double nanoseconds = 0.0;
    double quarterPosition = 0.0;
    double tempo = 0.0;
    double barStart = 0.0;
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
    int32_t timeSignatureNumerator = 4;
    int32_t timeSignatureDenominator = 4;
    int32_t smpteOffset = 0;
    int32_t smpteFrameRate = 0;
    int32_t samplesToNextClock = 0;
    int32_t flags = 0;
};
// Eight doubles and six 32-bit integers: 64 + 24 = 88.
static_assert(sizeof(Transport) == 88);

namespace transportflag
{
// In Transport::flags these bits tell which fields hold something; in the value of a getTime call
// the plug-in names the fields it wants by the same bits.
constexpr int32_t playing = 1 << 1;
constexpr int32_t quarterPositionValid = 1 << 9;
constexpr int32_t tempoValid = 1 << 10;
constexpr int32_t timeSignatureValid = 1 << 13;
} // namespace transportflag

struct ParameterProperties
{
    float steps[3];
    char label[64];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[8];
    int16_t displayIndex;
    int16_t category;
    int16_t parametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};
// The arrays and integers pack without padding: categoryLabel starts at 112 and future at 136.
static_assert(sizeof(ParameterProperties) == 152);

struct PinProperties
{
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};
static_assert(sizeof(PinProperties) == 128);

} // namespace korvane::test::vst2host
