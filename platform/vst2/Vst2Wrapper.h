#pragma once

// Our VST 2.4 wrapper: one VST 3 class of a module's factory seen by a VST 2 host as an effect
// record (AEffect). The class must be a single component, audio processor and edit controller
// in one object (as the frame's Processor is).
//
// What a VST 2 host sees:
// - the parameters a VST 3 host lists, in the same order: every parameter that is neither hidden
//   (the frame's gestures: buttons and MIDI-controller parameters), read-only (meters) nor the
//   program change, which VST 2 programs stand for;
// - the programs of the first program list, selected through its program-change parameter;
// - chunks that are the VST 3 component state bytes, unchanged, for banks and programs alike;
// - MIDI through effProcessEvents: notes and poly pressure as VST 3 events, controllers, pitch
//   bend and channel pressure as the parameter changes the processor's MIDI mapping names. A
//   block is cut into stretches at the frames of controller messages, so every message takes
//   effect at its own frame;
// - host parameter changes (setParameter) reach the processor with the next block as parameter
//   changes, as a VST 3 host sends them, and the controller (so the editor) on the UI thread:
//   at once when set there, else at the wrapper's next UI-thread call (effEditIdle at the
//   latest). getParameter on any thread returns the newest value at once;
// - the plug-in's own edits (the component handler) become audioMasterBeginEdit, Automate and
//   EndEdit, and reach the processor with the next block; a restart becomes
//   audioMasterUpdateDisplay (or IOChanged for latency).
//
// Threads: the dispatcher, setParameter and getParameter come from the host's UI thread (the
// thread that created the effect); processReplacing and effProcessEvents from its audio thread.
// Many hosts call setParameter and getParameter from their audio thread, some the display text
// too. The controller's parameters and their listeners (the editor's among them) belong to the
// UI thread: on any other, setParameter and getParameter use only the host values and the
// mailboxes, and lock, allocate and wait for nothing; the display text is the controller's
// conversion of the newest value, which reads nothing the UI thread writes. The audio path
// allocates nothing: every list and buffer is made when the effect is created or resumed.
//
// The editor: the controller's "editor" view embedded in the host's X11 window (effEditOpen),
// its events and timers served from effEditIdle, which the host calls on its UI thread (see
// Vst2Editor).

#include "frame/CControlHandoff.h"
#include "platform/vst2/HostValues.h"
#include "platform/vst2/MidiRecordList.h"
#include "platform/vst2/Vst2Abi.h"
#include "platform/vst2/Vst2Editor.h"
#include "platform/vst3/host/HostEventList.h"
#include "platform/vst3/host/HostParameterChanges.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korvane::vst2
{

class Vst2Wrapper final : public Steinberg::Vst::IComponentHandler
{
public:
    // Most MIDI messages one block may carry, of notes and of controllers each; more are dropped.
    static constexpr std::size_t kMaxMessagesPerBlock = 2048;
    // Largest block a host may ask for; longer ones are rendered in pieces of this size.
    static constexpr int32_t kMaxBlockSize = 1 << 16;
    // Points one parameter may take in one stretch, in or out: the wrapper sends one, the
    // processor reports one; more are dropped.
    static constexpr Steinberg::int32 kMaxPointsPerParameter = 8;

    // Creates the class from the factory, initializes it as a VST 3 host would and builds the
    // effect record. Null when the class cannot be created, is not a single component with an
    // edit controller, or does not initialize. The wrapper keeps a reference to the factory.
    // Call on the host's UI thread; the effect lives until the host's effClose.
    static Vst2Wrapper* create(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId,
                               int32_t uniqueId, AudioMasterCallback audioMaster);

    AEffect* effect() { return &m_effect; }
    // The wrapper behind an effect record made by this class; null for anything else.
    static Vst2Wrapper* fromEffect(AEffect* effect);

    // The wrapped object's interfaces, for tools and tests in the same process.
    Steinberg::Vst::IAudioProcessor* audioProcessor() const { return m_processor; }
    Steinberg::Vst::IEditController* editController() const { return m_controller; }

    // VST 2 parameter index of a VST 3 parameter id, or -1 when the host does not see it.
    int32_t vst2Index(Steinberg::Vst::ParamID id) const;
    // The editor's side of the wrapper; null when the plug-in has no editor.
    const Vst2Editor* editor() const { return m_editor.get(); }
    // MIDI messages effProcessEvents could not keep since the effect was created.
    uint32_t droppedMessages() const { return m_dropped.load(std::memory_order_relaxed); }

    // IComponentHandler: the plug-in's own edits and restarts (UI thread).
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    // The controller holds the handler for as long as the wrapper lives: no reference count.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // What the wrapper knows of one VST 3 parameter, by its index in the controller's list
    // (the parameter's slot in the mailboxes).
    struct Parameter
    {
        Steinberg::Vst::ParamID id = 0;
        Steinberg::int32 flags = 0;
        Steinberg::int32 stepCount = 0;
        int32_t vst2Index = -1;
    };

    Vst2Wrapper(AudioMasterCallback audioMaster, int32_t uniqueId);
    ~Vst2Wrapper();
    Vst2Wrapper(const Vst2Wrapper&) = delete;
    Vst2Wrapper& operator=(const Vst2Wrapper&) = delete;

    bool setUp(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId);
    void describeClass(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId);
    void readParameters();
    void readPrograms();
    void readMidiMapping();
    void fillEffectRecord();
    void close();

    // The record's functions.
    static intptr_t dispatcherEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
    static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                      int32_t frames);
    static void processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void processDoubleEntry(AEffect* effect, double** inputs, double** outputs,
                                   int32_t frames);
    static void setParameterEntry(AEffect* effect, int32_t index, float value);
    static float getParameterEntry(AEffect* effect, int32_t index);

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // The editor's opcodes (UI thread).
    intptr_t dispatchEditor(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // Host calls (UI thread).
    void resume();
    void suspend();
    intptr_t getChunk(void** data);
    intptr_t setChunk(const void* data, intptr_t size);
    bool setProgram(intptr_t program);
    int32_t currentProgram() const;
    bool programName(int32_t program, char* text) const;
    bool parameterInfo(int32_t index, Steinberg::Vst::ParameterInfo& info) const;
    bool parameterName(int32_t index, char* text) const;
    bool parameterLabel(int32_t index, char* text) const;
    // A text of the parameter's info, cut to VST 2's short limit.
    bool parameterInfoText(int32_t index, char* text,
                           Steinberg::Vst::String128 Steinberg::Vst::ParameterInfo::*field) const;
    // Any thread: elsewhere from the host values, not the controller's.
    bool parameterDisplay(int32_t index, char* text) const;
    bool parameterProperties(int32_t index, VstParameterProperties* properties) const;
    bool stringToParameter(int32_t index, const char* text);
    bool outputProperties(int32_t index, VstPinProperties* properties) const;
    bool setSpeakerArrangement(const VstSpeakerArrangementHead* in,
                               const VstSpeakerArrangementHead* out) const;
    intptr_t canDo(const char* capability) const;
    intptr_t tailSize() const;
    const Parameter* parameterAt(int32_t index) const;
    uint32_t slotOf(Steinberg::Vst::ParamID id) const;
    // Values the processor reported during its blocks go to the controller, and the host hears
    // of them (UI thread only; elsewhere nothing happens).
    void deliverPluginChanges();
    // Values the host set on other threads go to the controller (UI thread only).
    void deliverHostChanges();
    // The host values take the controller's after it changed them itself (UI thread only).
    void followController();
    bool onUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // audioMasterBeginEdit or EndEdit for a parameter the host sees; nothing for one it does
    // not; kInvalidArgument for an id the plug-in does not have.
    Steinberg::tresult tellHostOfGesture(Steinberg::Vst::ParamID id, int32_t opcode);
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    // Any thread.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // Audio thread.
    void processEvents(const VstEvents* events);
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void processAccumulating(float** inputs, float** outputs, int32_t frames);
    const Steinberg::Vst::ProcessContext* readTransport();
    void addControllerChange(const MidiRecord& record, Steinberg::int32 sampleOffset);
    void renderStretch(float** inputs, float** outputs, int32_t start, int32_t length,
                       const Steinberg::Vst::ProcessContext* context);
    void discardEvents();

    AEffect m_effect{};
    AudioMasterCallback m_audioMaster;
    std::thread::id m_uiThread;

    Steinberg::IPtr<Steinberg::IPluginFactory> m_factory;
    Steinberg::IPtr<Steinberg::Vst::IComponent> m_component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> m_processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> m_controller;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> m_midiMapping;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> m_unitInfo;
    bool m_initialized = false;

    std::string m_effectName;
    std::string m_vendor;
    int32_t m_vendorVersion = 0;
    bool m_isSynth = false;
    int32_t m_numInputs = 0;
    int32_t m_numOutputs = 0;
    std::string m_outputBusName;

    std::vector<Parameter> m_parameters;                                   // by slot
    std::vector<uint32_t> m_vst2Slots;                                     // VST 2 index -> slot
    std::vector<std::pair<Steinberg::Vst::ParamID, uint32_t>> m_slotsById; // sorted by id

    // Programs: the first program list and its program-change parameter.
    Steinberg::Vst::ProgramListID m_programListId = Steinberg::Vst::kNoProgramListId;
    int32_t m_programCount = 0;
    bool m_hasProgramParameter = false;
    Steinberg::Vst::ParamID m_programParameterId = 0;

    // MIDI controller numbers (with kAfterTouch and kPitchBend) -> parameter.
    static constexpr int kControllerCount = Steinberg::Vst::kCountCtrlNumber;
    bool m_controllerMapped[kControllerCount] = {};
    Steinberg::Vst::ParamID m_controllerParameter[kControllerCount] = {};

    // Set-up (UI thread) and state shared with the audio thread.
    double m_sampleRate = 44100.0;
    int32_t m_blockSize = 1024;
    int32_t m_activeBlockSize = 1024;
    std::atomic<bool> m_active{false};

    // Audio thread.
    MidiRecordList m_notes{kMaxMessagesPerBlock};
    MidiRecordList m_controllers{kMaxMessagesPerBlock};
    std::atomic<uint32_t> m_dropped{0};
    vst3host::HostEventList m_noteEvents{static_cast<Steinberg::int32>(kMaxMessagesPerBlock)};
    vst3host::HostParameterChanges m_inputChanges;
    vst3host::HostParameterChanges m_outputChanges;
    Steinberg::Vst::ProcessContext m_context{};
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::vector<std::vector<float>> m_scratch; // processAccumulating renders here
    std::vector<float*> m_scratchPointers;

    // Host and plug-in edits on their way to the processor; values the processor reported on
    // their way to the controller.
    CControlHandoff m_inbox;
    CControlHandoff m_outbox;
    // What getParameter answers, by VST 2 index, and the host's values the controller has yet
    // to take.
    HostValues m_hostValues{0};

    // Made with the effect when the controller can create views; the view exists while open.
    std::unique_ptr<Vst2Editor> m_editor;

    // The last chunk handed to the host; valid until the next effGetChunk or effClose.
    std::vector<char> m_chunk;
};

} // namespace korvane::vst2
