#pragma once

#include "synth/CBankWorker.h"
#include "synth/COutputMeterFeed.h"
#include "synth/CPresetBank.h"

#include <atomic>
#include <cstdint>

class COutputLevel;
class CPlugIn;
class IPresetNameField;
class ISynthViews;
struct ControlUpdate;
struct CQuorSynthControls;
struct EditorMessage;

// The synth's presets: the bank and its worker, the load, save and step buttons, the bank
// selector, and what the editor shows of them (the preset-name field) beside the output
// meters it feeds at the same timer ping. The synth owns it and calls it; it reaches the
// synth's controls, the frame's flags and host values, and, when a record replaces the
// controls, the voice (Host). Which thread owns what: synth/README.md.
class CQuorPresets final
{
public:
    // Bank file operation modes.
    enum BankMode
    {
        kBankLoad = 0,
        kBankSave = 1,
        kBankReinitialise = 2,
    };

    // What the presets need of the synth around a record that replaces the controls.
    class Host
    {
    public:
        // Before: the voice falls silent.
        virtual void silenceVoice() = 0;
        // After: the filter models and the delay follow the new controls.
        virtual void followLoadedControls() = 0;

    protected:
        ~Host() = default;
    };

    CQuorPresets(CPlugIn& plugIn, CQuorSynthControls& controls, Host& host, COutputLevel& level);
    CQuorPresets(const CQuorPresets&) = delete;
    CQuorPresets& operator=(const CQuorPresets&) = delete;

    // UI thread: who makes the views (null: none).
    void setViews(ISynthViews* views) { m_pViews = views; }
    // UI thread, at preparation: the records as the file holds them now; the worker starts.
    void prepare();
    // UI thread: the worker looks for the audio thread's requests only while the host
    // processes.
    void onProcessingChanged(bool active) { m_bankWorker.setProcessing(active); }
    // After the synth took a change in: the save button, the preset number, the bank selector.
    void onControlChanged(int controlId);
    // The load and step buttons' changes for the host (CPlugIn::collectControlUpdates).
    bool collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState);
    // Audio thread, at the start of a block: a record the worker loaded replaces the controls.
    void takeLoadedRecords()
    {
        if (m_bankWorker.hasLoaded())
            takeLoadedRecordsNow();
    }
    // UI thread: the editor's messages about the name field and the meters; the view for a
    // custom view request, or null.
    void* onEditorMessage(EditorMessage& msg);
    // UI thread, or the audio thread's caller while nothing renders.
    void bankFileOperation(int mode);

private:
    // What the preset-name field is asked to show.
    enum NameDisplay : uint32_t
    {
        kShowRecordName = 0,
        kShowSaveDisabled = 1,
    };

    // UI thread: the records as the file holds them now, and the audio thread's view of
    // whether the bank can be used.
    void rereadBank();
    void savePreset();
    void requestBankLoad();
    void applyLoadedRecord(int record, const CBankWorker::Record& bytes);
    void takeLoadedRecordsNow();
    ControlUpdate* loadButton(ControlUpdate** list);
    float hostControl(int controlId) const;
    int hostRecordIndex() const;
    int recordIndex() const;
    void showPresetName();
    void showRecordName(int record);
    // The view of the preset-name field the editor asked for as "TextEdit2", with one
    // reference for it; null without views.
    void* createPresetNameField();
    void requestNameDisplay(uint32_t what, int record);
    void applyNameRequest();
    void onEditorOpened();
    void onTimerPing();
    static ControlUpdate* appendUpdate(ControlUpdate** list, ControlUpdate* tail, int id,
                                       float value);

    CPlugIn& m_plugIn;
    CQuorSynthControls& m_controls;
    Host& m_host;
    // Measured by the audio thread, taken at the ping for the meters.
    COutputLevel& m_outputLevel;

    // The records, the file path and its usable flag live in the bank, shared by the UI thread
    // and the bank worker under the worker's lock. The views are the editor's: only the UI
    // thread touches them.
    CPresetBank m_presetBank;
    CBankWorker m_bankWorker{m_presetBank};
    ISynthViews* m_pViews = nullptr;
    IPresetNameField* m_pPresetNameField = nullptr;
    float m_presetStepCount = 0.0f;
    COutputMeterFeed m_outputMeters;

    // What the audio thread wants the preset-name field to show, for the UI thread's next timer
    // ping: a change count, what to show and the record (see requestNameDisplay).
    std::atomic<uint32_t> m_nameRequest{0};
    uint32_t m_nameRequestShown = 0;
    uint32_t m_failedSavesShown = 0; // of the worker's count, for "save failed"

    friend class CQuorSynthProbe; // tests only
};
