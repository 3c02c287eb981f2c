#pragma once

#include <atomic>
#include <memory>

#include "frame/CControlHandoff.h"
#include "frame/CControlSpec.h"
#include "frame/CControlSpecList.h"
#include "frame/PlugInRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// The six results of the vector joystick mapping.
struct JoystickMix
{
    double aWeight = 0.0;
    double bWeight = 0.0;
    double cWeight = 0.0;
    double dWeight = 0.0;
    double acMix = 0.0;
    double bdMix = 0.0;
};

// Base of every instrument or effect the frame hosts: the control descriptors, the operations
// the frame calls, and the run-time values it fills in. The frame knows nothing else of the
// sound engine.
class CPlugIn
{
public:
    static constexpr uint32_t kJoystickXId = 32773;
    static constexpr uint32_t kJoystickYId = 32774;
    static constexpr int kButtonCount = 3;

    CPlugIn();
    CPlugIn(const CPlugIn&) = delete;
    CPlugIn& operator=(const CPlugIn&) = delete;

    // Virtual operations, in the order of their slots.
    virtual ~CPlugIn();
    // After m_sampleRate was written: sets up smoothing.
    virtual bool prepareToRender();
    virtual bool renderFrame(float* inFrame, float* outFrame, uint32_t numInChannels,
                             uint32_t numOutChannels);
    // Right after the frame wrote a control's bound variable.
    virtual bool onControlChanged(int controlId);
    virtual bool onCreated();
    virtual bool onVectorJoystick(float aWeight, float bWeight, float cWeight, float dWeight,
                                  float acMix, float bdMix);
    // Never called; kept in the table.
    virtual bool renderBuffer(float* input, float* output, uint32_t numInChannels,
                              uint32_t numOutChannels, uint32_t numFrames);
    virtual bool renderBlock(float** inputs, float** outputs, uint32_t numChannels,
                             uint32_t numFrames);
    virtual bool onNoteOn(uint32_t channel, uint32_t note, uint32_t velocity);
    // allNotesOff asks to silence everything (note and velocity 0).
    virtual bool onNoteOff(uint32_t channel, uint32_t note, uint32_t velocity, bool allNotesOff);
    virtual bool onModWheel(uint32_t channel, uint32_t value);
    virtual bool onPitchBend(uint32_t channel, int bend, float normalizedBend);
    virtual bool onMidiClock();
    virtual bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2);
    // Called by a plug-in from its own constructor; must end with finishControls().
    virtual bool buildControls();
    virtual void onFrameworkMessage(int code, FrameworkMessage* msg);
    // Offers a control change to the plug-in; it may add controls it wants changed in turn.
    virtual bool collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState,
                                       float value);
    virtual void releaseControlUpdates(ControlUpdate** list);
    virtual void* onEditorMessage(EditorMessage* msg);
    virtual bool onAuxInputFrame(AuxInputFrame* info);
    // Never called; kept in the table.
    virtual bool spareHook();
    // Beyond the table: processing started or ended (UI thread, the flag already changed).
    virtual void onProcessingChanged(bool active);

    // Control access by list position; no effect (or 0) for an absent position.
    void setNormalized(uint32_t position, bool immediate, float normalized);
    void setPlain(uint32_t position, float value);
    float getNormalized(uint32_t position) const;
    float getPlain(uint32_t position) const;
    const CControlSpec* controlAt(uint32_t position) const;
    // The list position of the control with this id, or -1. Reads only the ids, which never
    // change: any thread.
    int32_t positionOfControlId(int controlId) const;

    void setJoystickX(bool mode, float x);
    void setJoystickY(bool mode, float y);
    void getJoystick(float& x, float& y) const;

    // Thread handoff. While the host processes, the audio thread owns every control variable:
    // the UI thread posts its writes, and reads back what the host sees.
    //
    // UI thread: starts or ends processing. Ending applies whatever is still posted.
    void setProcessingActive(bool active);
    // UI thread: a control write from a restored state (setPlain rounding) or a program
    // (setNormalized rounding). It takes effect at applyPostedControls.
    void postPlain(uint32_t position, float value);
    void postNormalized(uint32_t position, float normalized);
    // UI thread: a host's edit of a control (setNormalized rounding), applied like a restored
    // value at the next block. The host also sends it through that block, or a later one: that
    // echo is the user's move and has its side effects (a save, a bank load), even when the
    // value it carries is the one already applied.
    void postHostEdit(uint32_t position, float normalized);
    void postJoystickAxis(int axis, float value); // 0 X, 1 Y
    // Audio thread at the start of a block, or the UI thread while nothing renders: applies the
    // posted writes as restored values (no side effects such as file work).
    void applyPostedControls()
    {
        if (m_handoff.pending_any())
            applyPostedControlsNow();
    }
    // Audio thread, once per block: publishes the controls again after the plug-in wrote some
    // of them itself (m_controlsRewritten).
    void republishRewrittenControls()
    {
        if (m_controlsRewritten)
            republishControls();
    }
    // Any thread: the value the host sees, the posted one included.
    float hostPlain(uint32_t position) const;
    void hostJoystick(float& x, float& y) const;

    // Changes that arrive together (a block's host changes, the posted writes, one frame's
    // automation) form a batch: the plug-in may leave work that each change repeats until the
    // batch ends, when it gets kControlBatchEnd (only if a control changed). Batches nest.
    void beginControlBatch() { ++m_batchDepth; }
    void endControlBatch()
    {
        if (--m_batchDepth == 0 && m_batchChanged)
        {
            m_batchChanged = false;
            onFrameworkMessage(kControlBatchEnd, nullptr);
        }
    }
    bool inControlBatch() const { return m_batchDepth != 0; }

    // Audio thread: a control's automation for the current block, fed in frame by frame.
    void attachUpdateQueue(uint32_t position, IParamUpdateQueue* queue);
    // Audio thread: the queues point at host data that lives for one block only.
    void detachUpdateQueues();
    // Per frame, audio thread: feeds each attached automation queue into its control.
    void applyQueuedAutomation()
    {
        if (!m_queuedPositions.empty())
            applyQueuedAutomationNow();
    }
    // Audio thread: whether a control may change inside the coming frames (an automation
    // queue is attached or a smoother glides); otherwise controls change only between blocks.
    bool controlsMoveWithinBlocks() const
    {
        return !m_queuedPositions.empty() || m_movingSmoothers != 0 || m_joystickX.smoothingEnabled;
    }
    // Per frame, audio thread: one step of every smoother still moving. A smoother that
    // settled stays put until its control is written again.
    void advanceSmoothing()
    {
        if (m_movingSmoothers != 0 || m_joystickX.smoothingEnabled)
            advanceSmoothingNow();
    }

    static JoystickMix computeJoystickMix(double x, double y, bool mode);

    int m_sampleRate = 44100;
    bool m_isSynth = false;
    bool m_passAllMidi = false;
    bool m_renderInBlocks = false;
    std::string m_pluginName = "Name Not Set.";
    bool m_hasEditor = false;
    int m_knobMode = 0; // 0 circular, 1 relative circular, 2 linear, 3 host setting
    int m_wantsAuxInput = 0;
    int m_sampleAccurate = 0;
    int m_automationGranularity = 0;
    int m_infiniteTail = 0;
    float m_latencySamples = 0.0f;
    float m_tailTimeMs = 0.0f;
    std::string m_buttonNames[kButtonCount] = {"B1", "B2", "B3"};
    std::string m_presetNames[kFactoryProgramCount];
    CControlSpec m_joystickX;
    CControlSpec m_joystickY;
    HostInfo m_hostInfo;
    CControlSpecList m_controls;
    uint32_t m_controlCount = 0;
    CControlSpec** m_controlsByIndex = nullptr;
    ExchangeRecord* m_exchangeTable = nullptr;
    // True while the frame writes every control from a state stream or a program: the writes
    // restore settings, they are not a user's moves, so a plug-in skips side effects such as
    // file operations that a single change would trigger.
    bool m_restoringControls = false;
    // Set by the frame on the UI thread while the host processes: control writes then come
    // from the audio thread, and a plug-in hands slow work elsewhere.
    bool m_processingActive = false;
    // Set by the plug-in on the audio thread when it wrote control variables itself (a preset
    // load), so the frame publishes them to the host side.
    bool m_controlsRewritten = false;
    // Counts the state restores and program changes, raised by the frame on the UI thread
    // before it posts their values: work a plug-in started for an older count (a preset load
    // on its way) must not land over them.
    std::atomic<uint32_t> m_restoreCount{0};

protected:
    // The last step of buildControls: derives the count, the position index, the exchange
    // table and the joystick ids from m_controls.
    void finishControls();

private:
    void notifyJoystick(bool mode);
    // Stores a plain value by the control's type and notifies. The two write paths differ only
    // in how an int is rounded and whether the smoother may take the value.
    void writeControl(uint32_t position, float v, bool roundInt, bool viaSmoother);
    void storeFloatOrDouble(CControlSpec& d, float v, bool viaSmoother);
    // The value getPlain returns after writing v; false when the write would store nothing.
    static bool storedValue(const CControlSpec& d, float v, bool roundInt, float& stored);
    void applyPostedControlsNow();
    void postNormalizedValue(uint32_t position, float normalized);
    // The value a control was last set to: a smoothed control's target.
    float targetPlain(uint32_t position) const;
    void republishControls();
    void applyQueuedAutomationNow();
    void advanceSmoothingNow();
    // A write reached a smoother: it steps again from the next frame.
    void wakeSmoother(CControlSpec& d)
    {
        if (!d.smoothMoving)
        {
            d.smoothMoving = true;
            ++m_movingSmoothers;
        }
    }

    // One slot per control position, then the joystick's two axes.
    CControlHandoff m_handoff;
    // Per control position. UI thread: whether the newest post was a host's edit. Audio
    // thread: a host edit applied without side effects whose echo has not arrived yet.
    std::unique_ptr<std::atomic<bool>[]> m_hostEditPosted;
    std::unique_ptr<bool[]> m_echoAwaited;

    // Positions of the smoothed controls, so the per-frame step skips the rest, and how many
    // of them have not settled.
    std::vector<uint32_t> m_smoothedPositions;
    uint32_t m_movingSmoothers = 0;
    // Positions with an automation queue attached this block, in ascending order.
    std::vector<uint32_t> m_queuedPositions;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
};
