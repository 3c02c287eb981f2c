#pragma once

#include "frame/CPlugIn.h"
#include "platform/vst3/SingleComponentEffect.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Deva2DEV3
{
using namespace Steinberg;
using namespace Steinberg::Vst;

class CVSTMidiEventList;
class CVSTParamUpdateQueue;

// Frame parameter ids. Hosts store automation and MIDI assignments under them: never renumber.
enum FrameParamId : ParamID
{
    kButton1Id = 32768,
    kButton2Id = 32769,
    kButton3Id = 32770,
    kJoystickXId = 32773,
    kJoystickYId = 32774,
    kPitchBendId = 2048,
    kModWheelId = 2049,
    kMidiVolumeId = 2050,
    kMidiPanId = 2051,
    kMidiExpressionId = 2052,
    kSustainPedalId = 2053,
    kChannelPressureId = 2054,
    kAllNotesOffId = 2055,
    kBypassId = 2056,
    kPresetsId = 0x70727374, // 'prst'
};

// The one VST 3 object a host instantiates: audio processor and edit controller at once. It
// owns the plug-in and translates everything the host does into the plug-in contract.
class Processor : public SingleComponentEffect, public IMidiMapping, public IUnitInfo
{
public:
    // Makes the editor's view for a processor. The module that links an editor registers one, so
    // the frame never depends on the editor.
    using ViewFactory = IPlugView* (*)(Processor& processor);

    // Creates the plug-in with this function. Without a function, or when it returns null,
    // there is no plug-in and the processor refuses to initialize, set up or process.
    explicit Processor(CPlugIn* (*makePlugIn)());
    ~Processor() override;

    // IPluginBase (UI thread)
    tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE;
    tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) SMTG_OVERRIDE;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE;
    // Processing thread.
    tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE;
    uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;

    // IComponent
    tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE;
    tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE;
    // Delivers owed notices first (see deliverOwedNotices).
    tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE;

    // The factory createView asks (UI thread, before a host asks for a view); null for none.
    static void setViewFactory(ViewFactory factory);

    // IEditController (UI thread). The editor's view, from the registered factory; null for
    // any other view name, without a factory or without a plug-in.
    IPlugView* PLUGIN_API createView(FIDString name) SMTG_OVERRIDE;
    // Every normalized value a host passes is limited to [0, 1]; NaN is refused (kResultFalse,
    // nothing changes) and no value handed back is outside [0, 1].
    tresult PLUGIN_API setComponentState(IBStream* state) SMTG_OVERRIDE;
    // Selecting a program applies it at once; the host hears of the new values by the next
    // block's output changes and by a restart from deliverOwedNotices, never from inside this.
    tresult PLUGIN_API setParamNormalized(ParamID tag, ParamValue value) SMTG_OVERRIDE;
    // On the UI thread, the values the plug-in changed itself (a preset the audio thread
    // loaded) are the controller's before any value or text is handed back.
    ParamValue PLUGIN_API getParamNormalized(ParamID tag) SMTG_OVERRIDE;
    tresult PLUGIN_API getParamStringByValue(ParamID tag, ParamValue valueNormalized,
                                             String128 string) SMTG_OVERRIDE;
    tresult PLUGIN_API getParamValueByString(ParamID tag, TChar* string,
                                             ParamValue& valueNormalized) SMTG_OVERRIDE;
    // A NaN gets the parameter's current value back, converted.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID tag,
                                                 ParamValue valueNormalized) SMTG_OVERRIDE;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID tag, ParamValue plainValue) SMTG_OVERRIDE;

    // IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                   CtrlNumber midiControllerNumber,
                                                   ParamID& id) SMTG_OVERRIDE;

    // IUnitInfo
    int32 PLUGIN_API getUnitCount() SMTG_OVERRIDE;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) SMTG_OVERRIDE;
    int32 PLUGIN_API getProgramListCount() SMTG_OVERRIDE;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) SMTG_OVERRIDE;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                      String128 name) SMTG_OVERRIDE;
    tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::CString attributeId,
                                      String128 attributeValue) SMTG_OVERRIDE;
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) SMTG_OVERRIDE;
    tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                           int16 midiPitch, String128 name) SMTG_OVERRIDE;
    UnitID PLUGIN_API getSelectedUnit() SMTG_OVERRIDE;
    tresult PLUGIN_API selectUnit(UnitID unitId) SMTG_OVERRIDE;
    tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                    UnitID& unitId) SMTG_OVERRIDE;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                          IBStream* data) SMTG_OVERRIDE;

    // Text messages from the editor: its timer and view re-creation.
    tresult receiveText(const char8* text) SMTG_OVERRIDE;

    // UI thread, from a context of the plug-in's own (the editor's timer, its opening and
    // closing) or, without a view, from getState: brings the controller up to the values the
    // plug-in changed itself and tells the host of them with one restart. Hosts handle a
    // restart by reading every value back, some under a lock they also hold around their calls
    // into the controller: so it never comes from inside one of those, nor while an earlier
    // delivery is still in the host.
    void deliverOwedNotices();
    bool restartOwed() const { return m_restartOwed.load(std::memory_order_acquire); }

    OBJ_METHODS(Processor, SingleComponentEffect)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    DEF_INTERFACE(IUnitInfo)
    END_DEFINE_INTERFACES(SingleComponentEffect)
    REFCOUNT_METHODS(SingleComponentEffect)

    CPlugIn* plugIn() const { return m_plugIn; }
    // UI thread: the one record the editor messages of codes 0 to 3 share, so a field one code
    // leaves alone keeps what an earlier message put there.
    EditorMessage& editorMessage() { return m_editorMessage; }
    bool bypassed() const { return m_bypass.load(std::memory_order_relaxed); }

protected:
    CPlugIn* (*m_makePlugIn)() = nullptr;
    CPlugIn* m_plugIn = nullptr;
    int m_latency = 0;
    bool m_auxInputEnabled = false;
    bool m_useQueues = false;
    int m_granularity = 1;
    std::vector<std::unique_ptr<CVSTParamUpdateQueue>> m_paramQueues;
    std::unique_ptr<CVSTMidiEventList> m_midiEventList;
    std::vector<uint32_t> m_meterParamIds;
    // Written by the block's parameter changes and by a state restore, read by both threads.
    std::atomic<bool> m_bypass{false};
    EditorMessage m_editorMessage;

private:
    void createPlugIn();
    void publishParameters();
    void publishControl(uint32_t position, const CControlSpec& d);
    void applyParameterChanges(IParameterChanges* changes, int32 numSamples);
    void applyFrameParameter(ParamID id, ParamValue v);
    void dispatchEvent(const Event& e);
    void dispatchRawMidi(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2);
    // Audio thread: the controls the plug-in rewrote this block, as output changes.
    void reportRewrittenControls(IParameterChanges* out);
    void reportMeters(IParameterChanges* out, bool zero);
    void sendTransport(HostInfo& info);
    void changeProgram(ParamValue value);
    void applyControlUpdates();
    // UI thread: the controller takes the values the audio thread's plug-in wrote itself.
    // Calls nobody outside.
    void catchUpController();
    // UI thread, inside a host call: controls changed that the host did not set itself.
    void oweHostNotices();
    void notifyParameterChanged(ParamID id, ParamValue value);
    void noteHostEdit(ParamID tag, ParamValue value);
    float hostToLinear(const CControlSpec& d, ParamValue v) const;
    tresult processPerFrame(ProcessData& data, int32 numChannels, HostInfo& info, bool haveInfo);

    std::vector<IPtr<Unit>> m_units;
    UnitID m_selectedUnit = kRootUnitId;
    StringListParameter* m_presetsParameter = nullptr;
    // Set when values changed inside a host call that must not be re-entered, or by a preset
    // the audio thread loaded; cleared when the restart is delivered.
    std::atomic<bool> m_restartOwed{false};
    // Audio thread: the plug-in rewrote controls the controller does not hold yet.
    std::atomic<bool> m_controllerBehind{false};
    // UI thread: controls changed that the host did not set itself (a program's values); the
    // next block reports them as output changes.
    std::atomic<bool> m_reportOwed{false};
    // UI thread: a restart is under way in the host.
    bool m_delivering = false;
    // The thread that initialized us: the host's UI thread.
    std::thread::id m_uiThread;
    // Zero buffers handed to a synth as its input; sized in setupProcessing.
    std::vector<float> m_silence[2];
    float* m_silentInputs[2] = {nullptr, nullptr};
};

} // namespace Deva2DEV3
