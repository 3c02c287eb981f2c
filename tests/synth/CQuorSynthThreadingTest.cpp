// The synth while the host processes: file work requested on the audio thread goes to the bank
// worker, the name field is only touched at the UI thread's timer ping, and saves from several
// instances and processes keep each other's presets.
#include "SynthFixture.h"

#include "FakeSynthViews.h"
#include "support/FileBytes.h"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace Id = QuorControlId;
using Model = CQuorSynthProbe::FilterModel;
using Record = CBankWorker::Record;

// Counts bank file operations made on the thread that installed it.
std::atomic<std::thread::id> g_watchedThread;
std::atomic<int> g_operationsOnWatchedThread{0};

void countOperation()
{
    if (std::this_thread::get_id() == g_watchedThread.load())
        ++g_operationsOnWatchedThread;
}

class FileOperationWatch
{
public:
    FileOperationWatch()
    {
        g_watchedThread = std::this_thread::get_id();
        g_operationsOnWatchedThread = 0;
        CPresetBank::setFileOperationHook(&countOperation);
    }
    ~FileOperationWatch() { CPresetBank::setFileOperationHook(nullptr); }
    FileOperationWatch(const FileOperationWatch&) = delete;
    FileOperationWatch& operator=(const FileOperationWatch&) = delete;

    int count() const { return g_operationsOnWatchedThread.load(); }
};

// What a save of these controls under this name makes of a record that held `before`.
Record savedRecord(Record before, const CQuorSynthControls& controls, const char* name)
{
    CPresetBank::writeRecord(before.data(), controls, name);
    return before;
}

class CQuorSynthThreadingTest : public SynthFixture
{
protected:
    void SetUp() override
    {
        SynthFixture::SetUp();
        giveViews(*synth, views);
        prepare();
    }

    void ping()
    {
        EditorMessage msg;
        msg.code = editorTimerPing;
        synth->onEditorMessage(&msg);
    }

    // From here on the calling thread plays the audio thread.
    void startProcessing() { synth->setProcessingActive(true); }

    void press(int controlId)
    {
        const QuorControlRow* row = findQuorControlById(controlId);
        synth->setNormalized(row->position, false,
                             synth->getNormalized(row->position) != 0.0f ? 0 : 1);
    }

    FakeSynthViews views;
    FakeNameField& field = views.field;
};

TEST_F(CQuorSynthThreadingTest, SaveOnTheAudioThreadIsWrittenByTheWorkerWithTheFieldsName)
{
    field.setText("Lead");
    ping(); // the worker takes the name the field shows at a ping
    set(Id::m_PresetNumber, 9);
    set(Id::m_dFcControl, 42.5);
    set(Id::m_uOscWaveform3, 6);
    const Record before = korvane::test::recordInFile<CPresetBank::kRecordBytes>(bankPath(), 9);
    startProcessing();

    const FileOperationWatch watch;
    press(Id::m_savePR);
    EXPECT_EQ(watch.count(), 0) << "the audio thread touched the bank file";
    probe().bankWorker().flush();

    EXPECT_EQ(korvane::test::recordInFile<CPresetBank::kRecordBytes>(bankPath(), 9),
              savedRecord(before, *synth, "Lead"));
}

TEST_F(CQuorSynthThreadingTest, BankChangeOnTheAudioThreadLoadsTheRecordAtALaterBlock)
{
    // Record 4 on disk holds a patch; the controls then move away from it.
    set(Id::m_PresetNumber, 4);
    set(Id::m_dFcControl, 61);
    set(Id::m_fFilterM1, 10);
    field.setText("Pad");
    press(Id::m_savePR);
    set(Id::m_dFcControl, 100);
    set(Id::m_fFilterM1, 0);
    field.setText("");
    startProcessing();

    const FileOperationWatch watch;
    set(Id::m_bank, 2);
    EXPECT_EQ(synth->m_dFcControl, 100.0) << "nothing is loaded on the audio thread itself";
    probe().bankWorker().flush();
    render(64);
    EXPECT_EQ(watch.count(), 0);
    EXPECT_EQ(synth->m_dFcControl, 61.0);
    EXPECT_EQ(probe().filterSlot(0), probe().filterModel(Model::diode))
        << "the load selects the filter model";
    EXPECT_EQ(synth->hostPlain(findQuorControlById(Id::m_dFcControl)->position), 100.0f)
        << "published only once the frame republishes after the block";
    synth->republishRewrittenControls();
    EXPECT_EQ(synth->hostPlain(findQuorControlById(Id::m_dFcControl)->position), 61.0f);

    EXPECT_EQ(field.text(), "") << "the field is the UI thread's";
    ping();
    EXPECT_EQ(field.text(), "Pad             ");
}

TEST_F(CQuorSynthThreadingTest, RefusedSaveOnTheAudioThreadShowsSaveDisabledAtThePing)
{
    {
        const auto bank = probe().bankWorker().lockBank();
        probe().bank().m_bankFileUsable = false;
        probe().bankWorker().publishUsable();
    }
    set(Id::m_SAVE, 1);
    startProcessing();
    const auto before = korvane::test::readFileBytes(bankPath());

    press(Id::m_savePR);
    EXPECT_EQ(synth->m_SAVE, 0);
    EXPECT_EQ(field.text(), "");
    ping();
    EXPECT_EQ(field.text(), "save disabled");
    probe().bankWorker().flush();
    EXPECT_EQ(korvane::test::readFileBytes(bankPath()), before);
}

TEST_F(CQuorSynthThreadingTest, PresetNumberOnTheAudioThreadShowsTheNameAtThePing)
{
    startProcessing();
    set(Id::m_PresetNumber, 12);
    EXPECT_EQ(field.text(), "");
    ping();
    EXPECT_EQ(field.text(), "12 file error");
}

TEST_F(CQuorSynthThreadingTest, LoadButtonWhileProcessingLeavesTheControlsToTheAudioThread)
{
    set(Id::m_PresetNumber, 3);
    set(Id::m_dVolume_dB, 0.25);
    press(Id::m_savePR);
    set(Id::m_dVolume_dB, 0.5);
    startProcessing();
    set(Id::m_loadPR, 1);

    ControlUpdate* list = nullptr;
    ASSERT_TRUE(synth->collectControlUpdates(Id::m_loadPR, &list, false, 1.0f));
    float reportedVolume = 1.0f;
    for (ControlUpdate* n = list; n; n = n->next)
        if (n->controlId == Id::m_dVolume_dB)
            reportedVolume = n->value;
    synth->releaseControlUpdates(&list);
    EXPECT_EQ(reportedVolume, 0.25f);
    EXPECT_EQ(synth->m_dVolume_dB, 0.5) << "the UI thread wrote an audio-thread control";

    render(64);
    EXPECT_EQ(synth->m_dVolume_dB, 0.25);
}

// The bank worker wakes only as often as the audio thread may need it: never while the host
// does not process, ten times a second while it does, and a posted save still lands.
class BankWorkerWakeUpTest : public CQuorSynthThreadingTest
{
protected:
    static constexpr auto kPatience = std::chrono::seconds(30);

    // The worker sleeping with no timeout, waited for generously.
    bool workerFallsAsleep()
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!probe().bankWorker().asleep() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return probe().bankWorker().asleep();
    }

    // The worker's wake-ups over about a second, and how long that second really took.
    uint64_t wakeUpsOverASecond(double& seconds)
    {
        const uint64_t before = probe().bankWorker().wakeUps();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t after = probe().bankWorker().wakeUps();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return after - before;
    }

    // Whether the record on disk comes to hold these bytes, without a flush: the worker must
    // find the save by itself.
    bool recordLands(int record, const Record& expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (korvane::test::recordInFile<CPresetBank::kRecordBytes>(bankPath(), record) ==
                expected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Dials in a record and a name (taken at the ping) and returns what a save of them writes.
    Record prepareSave(int record, const char* name)
    {
        set(Id::m_PresetNumber, record); // shows the record's name in the field
        set(Id::m_dFcControl, 30 + record);
        field.setText(name);
        ping();
        return savedRecord(
            korvane::test::recordInFile<CPresetBank::kRecordBytes>(bankPath(), record), *synth,
            name);
    }
};

TEST_F(BankWorkerWakeUpTest, SaveFromTheLastBlockLandsAndThenTheWorkerSleeps)
{
    const Record expected = prepareSave(7, "Last");
    startProcessing();
    render(64);
    press(Id::m_savePR);
    render(64);
    synth->setProcessingActive(false);

    EXPECT_TRUE(recordLands(7, expected)) << "the save asked for before processing stopped";
    ASSERT_TRUE(workerFallsAsleep()) << "the worker still polls long after processing stopped";
    double seconds = 0.0;
    EXPECT_EQ(wakeUpsOverASecond(seconds), 0u) << "over " << seconds << " s";
}

TEST_F(BankWorkerWakeUpTest, WhileProcessingTheWorkerPollsTenTimesASecondAndFindsASave)
{
    const Record expected = prepareSave(9, "Busy");
    startProcessing();
    std::atomic<bool> saveNow{false};
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                render(64);
                if (saveNow.exchange(false))
                    press(Id::m_savePR);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    double seconds = 0.0;
    const uint64_t wakeUps = wakeUpsOverASecond(seconds);
    // Twice the designed rate and some: a loaded machine only makes the worker wake less often.
    EXPECT_LE(static_cast<double>(wakeUps), 5.0 + 20.0 * seconds) << "over " << seconds << " s";
    saveNow = true;
    EXPECT_TRUE(recordLands(9, expected));
    stop = true;
    audio.join();
}

TEST_F(BankWorkerWakeUpTest, AHostThatPausesItsBlocksWithoutStoppingStillGetsItsSaves)
{
    // Processing, but the host makes no calls for a while (its transport stopped): the worker
    // keeps looking, so the save of the next block lands without any other call.
    const Record expected = prepareSave(5, "Paused");
    startProcessing();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(probe().bankWorker().asleep());

    press(Id::m_savePR);
    render(64);
    EXPECT_TRUE(recordLands(5, expected));
}

// Saves from two instances and from two processes, interleaved, lose nothing.
class ConcurrentSavesTest : public SynthFixture
{
protected:
    static constexpr int kSavesEach = 100;

    // Instance `who` (0 or 1) saves records 1..32 or 33..64 in turn, each time with other values.
    static int recordOf(int who, int save) { return 1 + who * 32 + save % 32; }
    static void dialIn(CQuorSynth& s, int who, int save)
    {
        const auto setId = [&](int controlId, double value)
        { s.setPlain(findQuorControlById(controlId)->position, static_cast<float>(value)); };
        setId(Id::m_PresetNumber, recordOf(who, save));
        setId(Id::m_dFcControl, 20 + save);
        setId(Id::m_uOscWaveform, (save + who) % 8);
        setId(Id::m_delayfeedback, save * 0.5);
    }
    static std::string nameOf(int who, int save)
    {
        return "w" + std::to_string(who) + "s" + std::to_string(save);
    }

    // The record each instance's last save of it must have left on disk.
    std::vector<std::pair<int, Record>> expectedRecords(const std::vector<unsigned char>& initial)
    {
        CQuorSynth model;
        std::vector<std::pair<int, Record>> expected;
        for (int who = 0; who < 2; ++who)
            for (int save = kSavesEach - 32; save < kSavesEach; ++save)
            {
                dialIn(model, who, save);
                Record before{};
                std::copy_n(initial.data() + recordOf(who, save) * CPresetBank::kRecordBytes,
                            before.size(), before.begin());
                expected.emplace_back(recordOf(who, save),
                                      savedRecord(before, model, nameOf(who, save).c_str()));
            }
        return expected;
    }

    void expectOnDisk(const std::vector<std::pair<int, Record>>& expected)
    {
        for (const auto& [record, bytes] : expected)
            EXPECT_EQ(korvane::test::recordInFile<CPresetBank::kRecordBytes>(bankPath(), record),
                      bytes)
                << "record " << record;
    }
};

TEST_F(ConcurrentSavesTest, TwoInstancesSavingThroughTheirWorkersKeepEveryPreset)
{
    prepare();
    const auto initial = korvane::test::readFileBytes(bankPath());
    std::array<std::unique_ptr<CQuorSynth>, 2> synths;
    std::array<FakeSynthViews, 2> views;
    for (int who = 0; who < 2; ++who)
    {
        synths[who] = std::make_unique<CQuorSynth>();
        CQuorSynthProbe(*synths[who]).useBankFile(bankPath());
        giveViews(*synths[who], views[who]);
        synths[who]->prepareToRender();
        synths[who]->setProcessingActive(true);
    }

    // Each instance's UI and audio threads take turns, as a user would: select the record (its
    // name shows at the next ping), type a name (taken at the ping after), save.
    std::vector<std::thread> threads;
    for (int who = 0; who < 2; ++who)
        threads.emplace_back(
            [&, who]
            {
                CQuorSynth& s = *synths[who];
                CBankWorker& worker = CQuorSynthProbe(s).bankWorker();
                const uint32_t save = findQuorControlById(Id::m_savePR)->position;
                for (int k = 0; k < kSavesEach; ++k)
                {
                    worker.flush(); // the previous save is out: the name may change
                    EditorMessage ping;
                    ping.code = editorTimerPing;
                    dialIn(s, who, k);
                    s.onEditorMessage(&ping);
                    views[who].field.setText(nameOf(who, k).c_str());
                    s.onEditorMessage(&ping);
                    s.setNormalized(save, false, k % 2 ? 0.0f : 1.0f);
                }
                worker.flush();
            });
    for (auto& t : threads)
        t.join();
    synths = {};
    expectOnDisk(expectedRecords(initial));
}

TEST_F(ConcurrentSavesTest, TwoProcessesSavingAtOnceKeepEveryPreset)
{
    // No worker runs here: the processes save on their own thread, as a UI thread does.
    {
        CPresetBank bank;
        bank.m_bankFilePath = bankPath();
        bank.readFile(); // creates the initial bank
    }
    const auto initial = korvane::test::readFileBytes(bankPath());
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (int who = 0; who < 2; ++who)
    {
        children[who] = fork();
        ASSERT_GE(children[who], 0);
        if (children[who] == 0)
        {
            close(start[1]);
            char go = 0;
            (void)!read(start[0], &go, 1); // both begin when the parent closes the pipe
            CQuorSynth s;
            CQuorSynthProbe(s).useBankFile(bankPath());
            FakeSynthViews views;
            giveViews(s, views);
            const uint32_t save = findQuorControlById(Id::m_savePR)->position;
            for (int k = 0; k < kSavesEach; ++k)
            {
                dialIn(s, who, k); // shows the record's name in the field
                views.field.setText(nameOf(who, k).c_str());
                s.setNormalized(save, false, k % 2 ? 0.0f : 1.0f);
            }
            _exit(0);
        }
    }
    close(start[0]);
    close(start[1]);
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expectOnDisk(expectedRecords(initial));
}

} // namespace
