#pragma once

// The VST 2.4 binary interface as the wrapper needs it, written from the published facts of the
// ABI (record layouts, magic number, opcode numbers, flags). No header of any SDK is used: only
// what crosses the boundary between a host and a plug-in is declared, under the names the
// format documents, and the layout is checked below for the x86_64 System V ABI (LP64).
//
// Strings: every limit is a number of characters; the host's buffer holds one more byte for the
// terminating zero, which the plug-in always writes.

#include <cstddef>
#include <cstdint>

namespace korvane::vst2
{

struct AEffect;

// host -> plug-in and plug-in -> host calls share one shape.
using AudioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index,
                                         intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                             int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                   int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

// 'VstP', the first field of every effect record.
constexpr int32_t kEffectMagic = 0x56737450;
// The version a 2.4 plug-in reports for effGetVstVersion.
constexpr intptr_t kVstVersion = 2400;

// The effect record a plug-in hands to the host. The host reads the counts, flags and ids; the
// plug-in keeps `object` for itself.
struct AEffect
{
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // accumulating; superseded by processReplacing
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities; // unused
    int32_t offQualities;  // unused
    float ioRatio;         // unused
    void* object;          // the plug-in's own pointer
    void* user;            // the host's own pointer
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

// AEffect::flags
enum EffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host -> plug-in). Arguments: index, value, ptr, opt.
enum EffectOpcode : int32_t
{
    effOpen = 0,
    effClose = 1,           // the plug-in frees itself
    effSetProgram = 2,      // value: program
    effGetProgram = 3,      // returns the program
    effSetProgramName = 4,  // ptr: name
    effGetProgramName = 5,  // ptr: char[kVstMaxProgNameLen + 1]
    effGetParamLabel = 6,   // index; ptr: char[kVstMaxParamStrLen + 1] (units)
    effGetParamDisplay = 7, // index; ptr: char[kVstMaxParamStrLen + 1] (value text)
    effGetParamName = 8,    // index; ptr: char[kVstMaxParamStrLen + 1]
    effGetVu = 9,           // unused
    effSetSampleRate = 10,  // opt: rate
    effSetBlockSize = 11,   // value: largest block
    effMainsChanged = 12,   // value: 1 resume, 0 suspend
    effEditGetRect = 13,    // ptr: ERect**
    effEditOpen = 14,       // ptr: parent window
    effEditClose = 15,
    effEditDraw = 16,  // unused
    effEditMouse = 17, // unused
    effEditKey = 18,   // unused
    effEditIdle = 19,
    effEditTop = 20,                 // unused
    effEditSleep = 21,               // unused
    effIdentify = 22,                // unused
    effGetChunk = 23,                // index: 0 bank, 1 program; ptr: void**; returns the size
    effSetChunk = 24,                // index: 0 bank, 1 program; value: size; ptr: data
    effProcessEvents = 25,           // ptr: VstEvents*
    effCanBeAutomated = 26,          // index
    effString2Parameter = 27,        // index; ptr: text
    effGetNumProgramCategories = 28, // unused
    effGetProgramNameIndexed = 29,   // index: program; ptr: char[kVstMaxProgNameLen + 1]
    effCopyProgram = 30,             // unused
    effConnectInput = 31,            // unused
    effConnectOutput = 32,           // unused
    effGetInputProperties = 33,      // index; ptr: VstPinProperties*
    effGetOutputProperties = 34,     // index; ptr: VstPinProperties*
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,   // unused
    effGetDestinationBuffer = 37, // unused
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,     // value: input arrangement*; ptr: output arrangement*
    effSetBlockSizeAndSampleRate = 43, // unused
    effSetBypass = 44,                 // value: 1 bypass
    effGetEffectName = 45,             // ptr: char[kVstMaxEffectNameLen + 1]
    effGetErrorText = 46,              // unused
    effGetVendorString = 47,           // ptr: char[kVstMaxVendorStrLen + 1]
    effGetProductString = 48,          // ptr: char[kVstMaxProductStrLen + 1]
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,                  // ptr: capability; returns 1 yes, -1 no, 0 don't know
    effGetTailSize = 52,            // 0: default, 1: no tail, otherwise samples
    effIdle = 53,                   // unused
    effGetIcon = 54,                // unused
    effSetViewPosition = 55,        // unused
    effGetParameterProperties = 56, // index; ptr: VstParameterProperties*
    effKeysRequired = 57,           // unused
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77, // value: kVstProcessPrecision32 or 64
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host callback opcodes (plug-in -> host).
enum AudioMasterOpcode : int32_t
{
    audioMasterAutomate = 0, // index: parameter; opt: value
    audioMasterVersion = 1,  // returns the host's VST version, 0 for none
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterGetTime = 7, // value: the VstTimeInfo flags wanted; returns VstTimeInfo*
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13, // numInputs, numOutputs or initialDelay changed
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42, // something the host shows changed: read it again
    audioMasterBeginEdit = 43,     // index: parameter
    audioMasterEndEdit = 44,       // index: parameter
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

// audioMasterGetCurrentProcessLevel answers.
enum ProcessLevel : int32_t
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum ProcessPrecision : int32_t
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

enum PlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

enum StringLimit : std::size_t
{
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLen = 24,
};

// Events (effProcessEvents): a count and an array of pointers to events of varying types.
enum EventType : int32_t
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

struct VstEvent
{
    int32_t type;
    int32_t byteSize;    // hosts differ on whether the first two fields count: never relied on
    int32_t deltaFrames; // frame of the next processReplacing block
    int32_t flags;
    char data[16];
};
static_assert(sizeof(VstEvent) == 32);

struct VstMidiEvent
{
    int32_t type; // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags; // kVstMidiEventIsRealtime
    int32_t noteLength;
    int32_t noteOffset;
    unsigned char midiData[4]; // status, data 1, data 2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);

struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2]; // numEvents entries in fact
};
static_assert(offsetof(VstEvents, events) == 16);

// Transport (audioMasterGetTime).
enum TimeInfoFlags : int32_t
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};
static_assert(sizeof(VstTimeInfo) == 88);

// effGetParameterProperties
enum ParameterFlags : int32_t
{
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kVstMaxCategLen];
    char future[16];
};
static_assert(sizeof(VstParameterProperties) == 152);

// effGetInputProperties / effGetOutputProperties
enum PinFlags : int32_t
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1, // the first of a stereo pair
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};
static_assert(sizeof(VstPinProperties) == 128);

// The start of a speaker arrangement (effSetSpeakerArrangement): the speaker records follow.
struct VstSpeakerArrangementHead
{
    int32_t type;
    int32_t numChannels;
};

constexpr int32_t kSpeakerArrStereo = 1;

// The editor's size (effEditGetRect), in pixels.
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(ERect) == 8);

} // namespace korvane::vst2
