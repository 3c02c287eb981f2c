/*
 * Exercises preset storage in the synth: records in a bank file, the name field in the editor, and
 * the load, save and step controls. Tests change controls with set(), which can itself trigger a
 * save, a load or a new name in the field, then inspect the synth's members, the fake field or the
 * raw file bytes. Button reports to the host go through collectControlUpdates, and drain copies
 * that linked list and hands it back. prepare() has to run before a test relies on the bank,
 * because it creates or opens the file.
 */
#include "SynthFixture.h"

#include "FakeSynthViews.h"
#include "support/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
namespace Id = QuorControlId;
using Model = CQuorSynthProbe::FilterModel;

// Values are copied out before the nodes go back to the synth, so no caller holds a pointer into a
// released list. A null list gives an empty vector, which is how the step test sees that nothing
// was queued.
std::vector<std::pair<int, float>> drain(CQuorSynth& s, ControlUpdate*& list)
{
    std::vector<std::pair<int, float>> out;
    for (ControlUpdate* n = list; n; n = n->next)
        out.emplace_back(n->controlId, n->value);
    s.releaseControlUpdates(&list);
    return out;
}

class CQuorSynthPresetTest : public SynthFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line dereferences synth to hand it
        // the fake views.
        SynthFixture::SetUp();
        giveViews(*synth, views);
    }

    // Saves the current controls into the selected record under a name.
    void saveAs(const char* name)
    {
        // The name must be in the field before the switch moves, since the save takes it from
        // there. A save follows a change of the switch in either direction, so the value is
        // flipped: 0 becomes 1, and a second call turns 1 back into 0.
        field.setText(name);
        set(Id::m_savePR, synth->m_savePR ? 0 : 1);
    }

    // Sets the button's control and then collects as the host would, returning the updates in list
    // order. Callers that only need the load's effect on the synth can ignore the result; the list
    // is released either way.
    std::vector<std::pair<int, float>> pressLoad()
    {
        set(Id::m_loadPR, 1);
        ControlUpdate* list = nullptr;
        synth->collectControlUpdates(Id::m_loadPR, &list, false, 1.0f);
        return drain(*synth, list);
    }

    FakeSynthViews views;
    // An alias into views, so text set here is what the synth reads, and text the synth writes is
    // what the tests compare.
    FakeNameField& field = views.field;
};

TEST_F(CQuorSynthPresetTest, FirstPreparationCreatesTheBank)
{
    ASSERT_FALSE(std::filesystem::exists(bankPath()));
    prepare();
    // 46800 bytes are 65 records of 720 bytes, indices 0 to 64.
    EXPECT_EQ(std::filesystem::file_size(bankPath()), 46800u);
    const auto bytes = korvane::test::readFileBytes(bankPath());
    // Record n starts at byte 720 * n, so record 12 starts at 8640. The name is read up to its
    // terminating zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[std::size_t{720} * 12])),
              "12 file error");
}

TEST_F(CQuorSynthPresetTest, SaveThenLoadRestoresTheControlsAndReportsThemInOrder)
{
    prepare();
    set(Id::m_PresetNumber, 7);
    set(Id::m_uOscWaveform2, 7);
    set(Id::m_mThreshold, 12);
    set(Id::m_dFcControl, 33.5);
    set(Id::m_fFilterM1, 10);
    set(Id::n_Enoteosc3, 9);
    saveAs("Bass");

    // Change everything back, then load record 7 with the button.
    set(Id::m_uOscWaveform2, 0);
    set(Id::m_mThreshold, 0);
    set(Id::m_dFcControl, 100);
    set(Id::m_fFilterM1, 0);
    set(Id::n_Enoteosc3, 0);
    // Emptied so that the name checked below can only have come from the load.
    field.setText("");
    const auto reported = pressLoad();

    // Names come back padded with spaces to 16 characters: four letters and twelve spaces here.
    EXPECT_EQ(field.text(), "Bass            ");
    EXPECT_EQ(synth->m_uOscWaveform2, 7u);
    EXPECT_EQ(synth->m_mThreshold, 12);
    EXPECT_EQ(synth->m_dFcControl, 33.5);
    EXPECT_EQ(synth->n_Enoteosc3, 9u);
    EXPECT_EQ(probe().filterSlot(0), probe().filterModel(Model::diode))
        << "the load selects the filter model";

    ASSERT_EQ(reported.size(), 113u);
    // The order matters as well as the values, and the ids are not contiguous: 8 is followed by
    // 27. The pairs {1, 7} and {27, 12} carry the saved waveform and threshold, not the zeros set
    // before the load.
    const std::pair<int, float> head[] = {{0, 0}, {1, 7}, {2, 0}, {3, 1},   {4, 1},  {5, 1},
                                          {6, 0}, {7, 0}, {8, 0}, {27, 12}, {28, 0}, {29, 0}};
    for (std::size_t i = 0; i < std::size(head); ++i)
        EXPECT_EQ(reported[i], head[i]) << "report " << i;
    EXPECT_EQ(reported.back(), (std::pair<int, float>{45, 0.0f})) << "the button is released";
}

TEST_F(CQuorSynthPresetTest, LoadButtonDoesNothingUnlessPressedOrWithoutAFile)
{
    prepare();
    ControlUpdate* list = nullptr;
    EXPECT_FALSE(synth->collectControlUpdates(Id::m_loadPR, &list, false, 0.0f)) << "released";
    EXPECT_EQ(list, nullptr);
    // The button now counts as pressed and the value passed is 1, which leaves the unusable file
    // as the reason for the refusal.
    synth->m_loadPR = 1;
    probe().bank().m_bankFileUsable = false;
    EXPECT_FALSE(synth->collectControlUpdates(Id::m_loadPR, &list, false, 1.0f));
    EXPECT_EQ(list, nullptr);
}

TEST_F(CQuorSynthPresetTest, RestoringStateNeitherLoadsNorSteps)
{
    prepare();
    synth->m_loadPR = 1;
    set(Id::m_dFcControl, 12);
    ControlUpdate* list = nullptr;
    // The third argument marks a restore. The value 1 would otherwise count as a press, so it
    // alone must not trigger a load or a step.
    for (int id : {Id::m_loadPR, Id::m_PRESETUP, Id::m_PRESETDOWN})
        EXPECT_FALSE(synth->collectControlUpdates(id, &list, true, 1.0f));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(synth->m_dFcControl, 12.0);
    EXPECT_EQ(probe().presetStepCount(), 0.0f);
}

TEST_F(CQuorSynthPresetTest, StepButtonsMoveOnePresetPerClick)
{
    const struct
    {
        const char* name;
        int id;
        int start;
        std::vector<std::pair<int, float>> expected; // from two reports (press and release)
    } cases[] = {
        {"down at 10", Id::m_PRESETDOWN, 10, {{149, 10.0f}, {149, 9.0f}}},
        {"up at 10", Id::m_PRESETUP, 10, {{149, 10.0f}, {149, 11.0f}}},
        {"up at 64 stays", Id::m_PRESETUP, 64, {}},
        {"down at 1 stays", Id::m_PRESETDOWN, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fresh();
        prepare();
        set(Id::m_PresetNumber, c.start);
        // Both reports are pooled, so the expected list fixes the order of the updates but not
        // which report delivered each one. A click down from 10 gives the current number 10 first,
        // then 9.
        std::vector<std::pair<int, float>> all;
        for (int report = 0; report < 2; ++report)
        {
            ControlUpdate* list = nullptr;
            // The call returns true even at the ends of the range, 1 and 64, where no update is
            // queued.
            EXPECT_TRUE(synth->collectControlUpdates(c.id, &list, false, 1.0f));
            for (const auto& u : drain(*synth, list))
                all.push_back(u);
        }
        EXPECT_EQ(all, c.expected);
        EXPECT_EQ(synth->m_PresetNumber, c.start) << "the host applies the new number";
    }
}

TEST_F(CQuorSynthPresetTest, PresetNumberShowsTheNameAndBankChangeLoads)
{
    prepare();
    set(Id::m_PresetNumber, 3);
    set(Id::m_dVolume_dB, 0.5);
    saveAs("Pad");
    set(Id::m_dVolume_dB, 0.25);

    set(Id::m_PresetNumber, 4);
    // A record that was never saved shows its number followed by this text as its name.
    EXPECT_EQ(field.text(), "4 file error");
    set(Id::m_PresetNumber, 3);
    EXPECT_EQ(field.text(), "Pad             ");
    EXPECT_EQ(synth->m_dVolume_dB, 0.25) << "selecting a number loads nothing";

    set(Id::m_bank, 2);
    EXPECT_EQ(synth->m_dVolume_dB, 0.5) << "a bank change loads the selected record";
}

TEST_F(CQuorSynthPresetTest, RestoredSwitchesTouchNoFile)
{
    prepare();
    // The volume changed next differs from what the file holds, so a save would alter these bytes,
    // and a load of the unsaved record would put the volume back to 0.
    const auto before = korvane::test::readFileBytes(bankPath());
    set(Id::m_dVolume_dB, 0.5);
    synth->m_restoringControls = true; // as the frame sets it while restoring a state
    set(Id::m_savePR, 1);
    set(Id::m_bank, 3);
    synth->m_restoringControls = false;
    EXPECT_EQ(korvane::test::readFileBytes(bankPath()), before) << "no save";
    EXPECT_EQ(synth->m_dVolume_dB, 0.5) << "no load";
    set(Id::m_savePR, 0); // a real press afterwards still saves
    EXPECT_NE(korvane::test::readFileBytes(bankPath()), before);
}

TEST_F(CQuorSynthPresetTest, NeverSavedRecordLoadsSilentInitialValues)
{
    prepare();
    set(Id::m_PresetNumber, 20);
    pressLoad();
    EXPECT_EQ(synth->m_dVolume_dB, 0.0);
    EXPECT_EQ(synth->m_uOscWaveform, 2u);
    EXPECT_EQ(synth->m_uOscWaveform2, 3u);
    EXPECT_EQ(synth->m_uOscWaveform3, 4u);
}

TEST_F(CQuorSynthPresetTest, UnusableFileDisablesSaving)
{
    // A path below a regular file can be neither opened nor created.
    std::ofstream(bankPath()) << "not a folder";
    // The path has to be replaced before prepare(), which is when the bank is opened.
    probe().useBankFile(bankPath() + "/banx.data");
    prepare();
    EXPECT_FALSE(probe().bank().m_bankFileUsable);

    synth->onEditorMessage(std::make_unique<EditorMessage>().get());
    EXPECT_EQ(field.text(), "FILE ERROR");

    synth->m_SAVE = 1;
    set(Id::m_savePR, 1);
    // A refused save still clears the request flag and reports through the name field.
    EXPECT_EQ(synth->m_SAVE, 0);
    EXPECT_EQ(field.text(), "save disabled");
}

TEST_F(CQuorSynthPresetTest, MaintenanceTextReinitialisesEveryRecord)
{
    prepare();
    set(Id::m_PresetNumber, 5);
    saveAs("Keep me?");
    EXPECT_EQ(probe().bank().name(5), "Keep me?        ");

    field.setText("CLEARBANKS7193");
    EditorMessage ping;
    ping.code = editorTimerPing;
    // Typing the text does nothing by itself; it is acted on when the timer ping arrives.
    synth->onEditorMessage(&ping);
    EXPECT_EQ(field.text(), "****");
    EXPECT_EQ(field.redraws, 1);
    EXPECT_EQ(probe().bank().name(5), "5 file error");
    // The file is read as well as the bank in memory, so the reset must have reached the disk.
    // Record 5 starts at byte 3600.
    const auto bytes = korvane::test::readFileBytes(bankPath());
    ASSERT_EQ(bytes.size(), 46800u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[std::size_t{720} * 5])),
              "5 file error");
}

TEST_F(CQuorSynthPresetTest, EditorMessagesWithoutAFieldAndOnClose)
{
    prepare();
    EditorMessage opened;
    synth->onEditorMessage(&opened);
    // Record 1 is selected after preparation, so opening the editor shows that record's name.
    EXPECT_EQ(field.text(), "1 file error");
    EXPECT_EQ(field.colour, (std::vector<int>{0, 255, 0, 255}));

    EditorMessage query;
    query.code = customEditorQuery;
    query.customViewWanted = true;
    EXPECT_EQ(synth->onEditorMessage(&query), nullptr);
    EXPECT_FALSE(query.customViewWanted);

    EditorMessage closing;
    closing.code = editorWillClose;
    synth->onEditorMessage(&closing);
    EXPECT_TRUE(field.released);
    EXPECT_EQ(probe().nameField(), nullptr);

    // The released field is no longer the synth's: a ping neither redraws nor acts on its text.
    field.setText("CLEARBANKS7193");
    const int redraws = field.redraws;
    EditorMessage ping;
    ping.code = editorTimerPing;
    synth->onEditorMessage(&ping);
    EXPECT_EQ(field.redraws, redraws);
    EXPECT_EQ(field.text(), "CLEARBANKS7193");
    EXPECT_EQ(synth->onEditorMessage(nullptr), nullptr);
}

TEST_F(CQuorSynthPresetTest, CorruptBankLoadsWithinEveryControlsRange)
{
    // The file has the full bank length, so it is the contents that are wrong, not the size. The
    // pattern is repeatable and starts 13, 252, 235; as 7919 is odd, every run of 256 bytes holds
    // each byte value once. The largest product stays within a 32-bit int.
    std::ofstream out(bankPath(), std::ios::binary);
    for (int i = 0; i < 46800; ++i)
        out.put(static_cast<char>((i * 7919 + 13) & 0xFF));
    // Closing flushes the bytes to disk before prepare() reads them.
    out.close();
    prepare();
    // The first and last presets and one in between.
    for (int record : {1, 17, 64})
    {
        SCOPED_TRACE(record);
        set(Id::m_PresetNumber, record);
        pressLoad();
        for (uint32_t position = 0; position < synth->m_controlCount; ++position)
        {
            const CControlSpec* d = synth->controlAt(position);
            const float v = synth->getPlain(position);
            ASSERT_TRUE(std::isfinite(v)) << d->variableName.c_str();
            ASSERT_GE(v, d->minValue) << d->variableName.c_str();
            ASSERT_LE(v, d->maxValue) << d->variableName.c_str();
        }
        // Values within range could still upset the audio path, so a note is played and the output
        // checked for each record.
        synth->onNoteOn(0, 60, 100);
        for (double v : render(4410))
            ASSERT_TRUE(std::isfinite(v));
    }
}

} // namespace
