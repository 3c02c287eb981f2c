/*
 * Turns the preset buttons, the bank selector and editor messages into record loads, saves and
 * texts in the name field. While the host is not processing, the file work runs in the calling
 * thread under the worker's bank lock. While it processes, saves and selector loads are posted to
 * the bank worker, and loaded records come back through takeLoadedRecordsNow. The load button
 * reads the file itself in both cases and posts only the finished record during processing. Every
 * load ends in applyLoadedRecord. Texts wanted during processing travel through m_nameRequest to
 * the next timer ping.
 */
#include "synth/CQuorPresets.h"

#include "frame/CPlugIn.h"
#include "synth/COutputLevel.h"
#include "synth/CQuorSynthControls.h"
#include "synth/IPresetNameField.h"
#include "synth/ISynthViews.h"
#include "synth/QuorSynthControlTable.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
namespace Id = QuorControlId;
} // namespace

CQuorPresets::CQuorPresets(CPlugIn& plugIn, CQuorSynthControls& controls, Host& host,
                           COutputLevel& level)
    : m_plugIn(plugIn), m_controls(controls), m_host(host), m_outputLevel(level)
{
}

void CQuorPresets::prepare()
{
    // The bank is read and its usable flag published before the worker starts.
    rereadBank();
    m_bankWorker.start();
}

void CQuorPresets::onControlChanged(int controlId)
{
    switch (controlId)
    {
    case Id::m_savePR:
        // A restored project or program carries the button's value; it is not a press.
        if (!m_plugIn.m_restoringControls)
            savePreset();
        break;
    case Id::m_PresetNumber:
        showPresetName();
        break;
    case Id::m_bank:
        // Restoring the selector must not load a record over the controls being restored.
        if (!m_plugIn.m_restoringControls)
            requestBankLoad();
        showPresetName();
        break;
    default:
        break;
    }
}

// Returns the new node as the tail, so a caller adding many values passes it back and the list is
// not walked again. With a null tail the walk starts at the head, and an empty list gets the node
// as its head. The nodes come from new and are not freed here.
ControlUpdate* CQuorPresets::appendUpdate(ControlUpdate** list, ControlUpdate* tail, int id,
                                          float value)
{
    auto* node = new ControlUpdate{id, value, nullptr};
    if (!tail)
    {
        // Find the current tail so nodes already in the list keep their place.
        tail = *list;
        while (tail && tail->next)
            tail = tail->next;
    }
    (tail ? tail->next : *list) = node;
    return node;
}

bool CQuorPresets::collectControlUpdates(int controlId, ControlUpdate** list, bool loadingState)
{
    if (!list)
        return false;
    // A restored project or program already holds the values it wants: no load, no step.
    if (loadingState)
        return false;
    switch (controlId)
    {
    case Id::m_loadPR:
        return loadButton(list) != nullptr;
    case Id::m_PRESETUP:
    case Id::m_PRESETDOWN:
    {
        const bool up = controlId == Id::m_PRESETUP;
        const int number = static_cast<int>(hostControl(Id::m_PresetNumber));
        // Stepping up ends at 64 and down at 1: 63 still goes to 64 and 2 to 1. Beyond that the
        // request counts as handled, but nothing is appended and the report is not counted.
        if (up ? number > 63 : number < 2)
            return true;
        // Buttons report press and release: only every second report steps.
        m_presetStepCount += 1.0f;
        // The first report of a pair appends the number unchanged. From 10, the up button gives 10
        // and then 11.
        int step = 0;
        if (m_presetStepCount >= 2.0f)
        {
            m_presetStepCount = 0.0f;
            step = 1;
        }
        appendUpdate(list, nullptr, Id::m_PresetNumber,
                     static_cast<float>(up ? number + step : number - step));
        return true;
    }
    default:
        return false;
    }
}

int CQuorPresets::recordIndex() const
{
    // This is the synth's own copy of the number, while hostRecordIndex asks the host. The limit
    // also keeps the index within the seven bits requestNameDisplay has for it: 70 becomes 64.
    return std::clamp(m_controls.m_PresetNumber, 0, CPresetBank::kRecordCount - 1);
}

float CQuorPresets::hostControl(int controlId) const
{
    const QuorControlRow* row = findQuorControlById(controlId);
    // The host knows controls by position, so the id is looked up first; an id without a row reads
    // as 0.
    return row ? m_plugIn.hostPlain(row->position) : 0.0f;
}

int CQuorPresets::hostRecordIndex() const
{
    return std::clamp(static_cast<int>(hostControl(Id::m_PresetNumber)), 0,
                      CPresetBank::kRecordCount - 1);
}

void CQuorPresets::showPresetName()
{
    // During processing the caller may be the audio thread, which must neither touch the view nor
    // wait for the bank lock, so it only leaves a request.
    if (m_plugIn.m_processingActive)
        requestNameDisplay(kShowRecordName, recordIndex());
    else
        showRecordName(recordIndex());
}

void CQuorPresets::showRecordName(int record)
{
    if (!m_pPresetNameField)
        return;
    // The name is copied under the lock and shown after it is released, so the worker never waits
    // for the view.
    std::string name;
    {
        const auto bank = m_bankWorker.lockBank();
        name = m_presetBank.name(record);
    }
    m_pPresetNameField->setDisplayAttribute(0);
    m_pPresetNameField->setText(name.c_str());
}

void CQuorPresets::requestNameDisplay(uint32_t what, int record)
{
    // Packs bits 0 to 6 with the record, bit 7 with what to show and the rest with a count: count
    // 3 for the name of record 5 gives 773. The count makes a repeated request differ from the
    // last one. Load and store are separate steps, so only one thread may write at a time.
    const uint32_t count = (m_nameRequest.load(std::memory_order_relaxed) >> 8) + 1;
    m_nameRequest.store(count << 8 | what << 7 | static_cast<uint32_t>(record),
                        std::memory_order_release);
}

void CQuorPresets::applyNameRequest()
{
    const uint32_t request = m_nameRequest.load(std::memory_order_acquire);
    // Requests between two pings collapse into the latest. Only inequality matters, so the count
    // may wrap.
    if (request == m_nameRequestShown)
        return;
    m_nameRequestShown = request;
    if (!m_pPresetNameField)
        return;
    if ((request >> 7 & 1u) == kShowSaveDisabled)
        m_pPresetNameField->setText("save disabled");
    else
        showRecordName(static_cast<int>(request & 0x7Fu));
}

void CQuorPresets::savePreset()
{
    if (m_plugIn.m_processingActive)
    {
        // Audio thread: the record is filled here, the worker names and writes it.
        if (m_bankWorker.usable())
        {
            CBankWorker::Record bytes{};
            CPresetBank::writeRecord(bytes.data(), m_controls, nullptr);
            if (m_bankWorker.postSave(recordIndex(), bytes))
                return;
        }
        // Reached when the bank is unusable or the worker did not take the save: the button goes
        // back to 0 and the field's text waits for the ping.
        m_controls.m_SAVE = 0;
        m_plugIn.m_controlsRewritten = true;
        requestNameDisplay(kShowSaveDisabled, 0);
        return;
    }
    bankFileOperation(kBankSave);
    // Read after the save, so "save disabled" replaces any "save failed" the operation showed. An
    // unusable bank is not counted as a failed save there.
    bool usable = false;
    {
        const auto bank = m_bankWorker.lockBank();
        usable = m_presetBank.m_bankFileUsable;
    }
    if (!usable)
    {
        m_controls.m_SAVE = 0;
        if (m_pPresetNameField)
            m_pPresetNameField->setText("save disabled");
    }
}

void CQuorPresets::requestBankLoad()
{
    if (!m_plugIn.m_processingActive)
    {
        bankFileOperation(kBankLoad);
        return;
    }
    // The restore count travels with the request, so takeLoadedRecordsNow can tell whether the
    // controls were replaced in the meantime. With an unusable bank the request is dropped.
    if (m_bankWorker.usable())
        m_bankWorker.postLoad(recordIndex(),
                              m_plugIn.m_restoreCount.load(std::memory_order_acquire));
}

void CQuorPresets::applyLoadedRecord(int record, const CBankWorker::Record& bytes)
{
    // The order matters: the voice is silenced before its controls change, and the filters and
    // delay can follow only once the new values are in place.
    m_host.silenceVoice();
    CPresetBank::readRecord(bytes.data(), m_controls);
    m_host.followLoadedControls();
    m_plugIn.m_controlsRewritten = true;
    if (m_plugIn.m_processingActive)
        requestNameDisplay(kShowRecordName, record);
    else
        showRecordName(record);
}

void CQuorPresets::takeLoadedRecordsNow()
{
    // Empties the queue, so void loads do not linger and the last valid one stands. A load asked
    // for at count 4 is applied while the count is 4 and dropped once it is 5.
    int record = 0;
    CBankWorker::Record bytes;
    uint32_t askedAt = 0;
    // A restore or program change since the load was asked for replaced the controls: the
    // load is void.
    while (m_bankWorker.takeLoaded(record, bytes, askedAt))
        if (askedAt == m_plugIn.m_restoreCount.load(std::memory_order_acquire))
            applyLoadedRecord(record, bytes);
}

ControlUpdate* CQuorPresets::loadButton(ControlUpdate** list)
{
    const int record = hostRecordIndex();
    CBankWorker::Record bytes{};
    ControlUpdate* tail = nullptr;
    {
        // One lock covers the read, the copy and the reported values, so the host and the synth
        // get the same state of the file.
        const auto bank = m_bankWorker.lockBank();
        if (!m_presetBank.m_bankFileUsable || hostControl(Id::m_loadPR) != 1.0f)
            return nullptr;
        m_presetBank.readFile();
        m_bankWorker.publishUsable();
        m_presetBank.copyRecordTo(record, bytes.data());
        for (int id : CPresetBank::loadReportIds())
            tail = appendUpdate(list, tail, id, m_presetBank.storedValue(record, id));
        // While the audio thread renders, it silences the voice and copies the record itself.
        if (m_plugIn.m_processingActive)
            m_bankWorker.postLoaded(record, bytes,
                                    m_plugIn.m_restoreCount.load(std::memory_order_acquire));
    }
    // Runs after the lock's scope has ended, because showRecordName takes the bank lock itself.
    if (!m_plugIn.m_processingActive)
        applyLoadedRecord(record, bytes);
    // The button's return to 0 comes last, after the record's values. Until the host has it,
    // hostControl still reads the button as pressed.
    return appendUpdate(list, tail, Id::m_loadPR, 0.0f);
}

void CQuorPresets::rereadBank()
{
    const auto bank = m_bankWorker.lockBank();
    m_presetBank.readFile(); // nothing once the file is unusable
    // usable() is asked without the bank lock, so each read of the file here is followed by
    // publishing the flag.
    m_bankWorker.publishUsable();
}

void CQuorPresets::bankFileOperation(int mode)
{
    switch (mode)
    {
    case kBankLoad:
    {
        CBankWorker::Record bytes{};
        {
            const auto bank = m_bankWorker.lockBank();
            if (!m_presetBank.m_bankFileUsable)
                return;
            m_presetBank.readFile();
            m_bankWorker.publishUsable();
            m_presetBank.copyRecordTo(recordIndex(), bytes.data());
        }
        applyLoadedRecord(recordIndex(), bytes);
        break;
    }
    case kBankSave:
    {
        // The view is read before the lock is taken. Without an open field the record is saved
        // with an empty name.
        const std::string name = m_pPresetNameField ? m_pPresetNameField->text() : std::string();
        CBankWorker::Record bytes{};
        CPresetBank::writeRecord(bytes.data(), m_controls, name.c_str());
        bool failed = false;
        {
            const auto bank = m_bankWorker.lockBank();
            failed = m_presetBank.m_bankFileUsable &&
                     !m_presetBank.saveRecord(recordIndex(), bytes.data());
        }
        // The bank stays usable: the next save may well succeed.
        if (failed && m_pPresetNameField)
            m_pPresetNameField->setText("save failed");
        break;
    }
    case kBankReinitialise:
    {
        const auto bank = m_bankWorker.lockBank();
        m_presetBank.reinitialise();
        m_bankWorker.publishUsable();
        break;
    }
    default:
        break;
    }
}

// A re-created editor asks again; its new field replaces the old one, which goes with the old
// views.
void* CQuorPresets::createPresetNameField()
{
    if (m_pPresetNameField)
        m_pPresetNameField->release();
    m_pPresetNameField = m_pViews ? m_pViews->createPresetNameField() : nullptr;
    return m_pPresetNameField ? m_pPresetNameField->view() : nullptr;
}

void CQuorPresets::onEditorOpened()
{
    if (!m_pPresetNameField)
        return;
    // Requests and failures from before the editor opened count as shown, so the first ping does
    // not put an old text over the name.
    m_nameRequestShown = m_nameRequest.load(std::memory_order_acquire);
    m_failedSavesShown = m_bankWorker.failedSaves();
    // A host may open the editor before it activates us (a reopened project), and other
    // instances may have saved since: the names come from the file as it is now.
    rereadBank();
    showRecordName(hostRecordIndex());
    m_pPresetNameField->setFontColour(0, 255, 0, 255);
    bool usable = false;
    {
        const auto bank = m_bankWorker.lockBank();
        usable = m_presetBank.m_bankFileUsable;
        // Handed over at once, so a save before the first ping already has the name.
        m_bankWorker.setSaveName(m_pPresetNameField->text());
    }
    if (!usable)
        m_pPresetNameField->setText("FILE ERROR");
    m_pPresetNameField->useStandardFont();
}

void CQuorPresets::onTimerPing()
{
    // The meters come first because they also run without a name field.
    m_outputMeters.update(m_outputLevel);
    if (!m_pPresetNameField)
        return;
    applyNameRequest();
    // Checked after the name request, so a failure stays visible over a name from the same ping.
    // Several failures since the last ping show once.
    if (const uint32_t failed = m_bankWorker.failedSaves(); failed != m_failedSavesShown)
    {
        m_failedSavesShown = failed;
        m_pPresetNameField->setText("save failed");
    }
    const std::string text = m_pPresetNameField->text();
    const bool clearBanks = text == "CLEARBANKS7193";
    {
        const auto bank = m_bankWorker.lockBank();
        // A save the audio thread asks for stores what the field shows now.
        m_bankWorker.setSaveName(text);
    }
    if (clearBanks)
    {
        // Runs outside the lock's scope, since the operation takes the lock itself.
        bankFileOperation(kBankReinitialise);
        // Replaces the typed command, which would otherwise reset the bank again at the next ping.
        m_pPresetNameField->setText("****");
    }
    m_pPresetNameField->redraw();
}

void* CQuorPresets::onEditorMessage(EditorMessage& msg)
{
    switch (msg.code)
    {
    case editorOpened:
        onEditorOpened();
        break;
    case editorWillClose:
        m_outputMeters.release();
        // With the editor gone no meter needs the level, so its measurement is switched off.
        m_outputLevel.setWanted(false);
        if (m_pPresetNameField)
        {
            m_pPresetNameField->release();
            m_pPresetNameField = nullptr;
            const auto bank = m_bankWorker.lockBank();
            m_bankWorker.setSaveName(std::string());
        }
        break;
    case editorTimerPing:
        onTimerPing();
        break;
    case customViewRequest:
        if (msg.viewName && std::strcmp(msg.viewName, "TextEdit2") == 0)
            return createPresetNameField();
        if (msg.viewName && COutputMeterFeed::isMeterName(msg.viewName))
        {
            void* meter = m_outputMeters.create(m_pViews, msg);
            // Follows whether any meter exists, so a request that yields no view leaves the others
            // measured.
            m_outputLevel.setWanted(!m_outputMeters.empty());
            return meter;
        }
        break;
    default:
        break;
    }
    return nullptr;
}
