// The audio thread's promise, checked as a host drives the plug-in: whatever parameter the host
// moves inside process, the block allocates nothing and touches no file; the bank file work it
// asks for still happens, on the bank worker.
#include "PrivateBank.h"
#include "ProcessorHost.h"

#include "support/AllocationCounter.h"
#include "support/FileBytes.h"
#include "synth/QuorSynthControlTable.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using korvane::test::AllocationCounter;
using korvane::test::PrivateBank;
using korvane::test::ProcessorHost;
namespace Id = QuorControlId;

// The bank's file operations: counted on the audio thread; on any other thread (the worker)
// held until released, so the file cannot change while the blocks run.
std::atomic<std::thread::id> g_audioThread;
std::atomic<int> g_audioThreadOperations{0};
std::atomic<bool> g_workerReleased{false};

void onFileOperation()
{
    if (std::this_thread::get_id() == g_audioThread.load())
    {
        ++g_audioThreadOperations;
        return;
    }
    while (!g_workerReleased.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct FileStamp
{
    ino_t inode = 0;
    long long modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// The delay lines are the bulk of an instance: two seconds a side. Preparing for processing
// sizes them; activation must not allocate them again.
TEST(ProcessorRealtimeTest, AnInstanceAt96kHzHoldsUnder4MBAndActivationKeepsTheDelayLines)
{
    constexpr std::size_t kHeapLimit = 4u << 20;
    constexpr std::size_t kOneDelayLine = sizeof(double) * 2 * 96000;
    AllocationCounter whole;
    auto* processor = new Deva2DEV3::Processor(&korvane::test::makeQuorSynth);
    ASSERT_EQ(processor->initialize(nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 512, 96000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    const std::size_t beforeActivation = whole.bytes();
    ASSERT_EQ(processor->setActive(true), kResultOk);
    EXPECT_LT(whole.bytes() - beforeActivation, kOneDelayLine);
    EXPECT_LT(whole.bytes(), kHeapLimit);
    processor->setActive(false);
    processor->terminate();
    processor->release();
}

TEST(ProcessorRealtimeTest, NoParameterChangeInABlockAllocatesOrTouchesTheBankFile)
{
    ProcessorHost host;
    auto& synth = *static_cast<CQuorSynth*>(host.processor->plugIn());
    const PrivateBank bank(synth);
    g_audioThread = std::this_thread::get_id();
    g_workerReleased = false;
    CPresetBank::setFileOperationHook(&onFileOperation);

    host.events.noteOn(0, 57, 0.8f);
    host.process(32);
    const FileStamp before = stamp(bank.path);
    ASSERT_NE(before.inode, 0u);
    for (int32 index = 0; index < host.processor->getParameterCount(); ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ(host.processor->getParameterInfo(index, info), kResultOk);
        for (double value : {0.0, 1.0, 0.5})
        {
            SCOPED_TRACE(testing::Message() << "parameter " << info.id << " at " << value);
            host.changes.add(info.id, {{5, value}});
            const AllocationCounter allocations;
            host.process(32);
            EXPECT_EQ(allocations.count(), 0u);
            EXPECT_EQ(g_audioThreadOperations.load(), 0);
            EXPECT_EQ(stamp(bank.path), before);
            for (int s = 0; s < 32; ++s)
                ASSERT_TRUE(std::isfinite(host.left[s]) && std::isfinite(host.right[s]));
        }
    }

    // The worker may now do what the blocks asked; then one more save, watched to the disk.
    g_workerReleased = true;
    CQuorSynthProbe(synth).bankWorker().flush();
    host.process(32);
    const auto position = [](int id)
    { return static_cast<ParamID>(findQuorControlById(id)->position); };
    host.changes.add(position(Id::m_PresetNumber), {{0, 16.0 / 63.0}}); // record 17
    host.changes.add(position(Id::m_dFcControl), {{0, 0.25}});
    host.changes.add(position(Id::m_uOscWaveform2), {{0, 1.0}});
    host.process(32);
    const CBankWorker::Record onDiskBefore =
        korvane::test::recordInFile<CPresetBank::kRecordBytes>(bank.path, 17);
    CBankWorker::Record expected = onDiskBefore;
    CPresetBank::writeRecord(expected.data(), synth, nullptr); // no editor: a blank name

    host.changes.add(position(Id::m_savePR), {{0, synth.m_savePR ? 0.0 : 1.0}});
    const AllocationCounter allocations;
    host.process(32);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(g_audioThreadOperations.load(), 0);
    // The worker polls ten times a second; a busy machine under a sanitizer may take far longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (korvane::test::recordInFile<CPresetBank::kRecordBytes>(bank.path, 17) != expected &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(korvane::test::recordInFile<CPresetBank::kRecordBytes>(bank.path, 17), expected)
        << "the save did not reach the file in 30 s";
    EXPECT_NE(expected, onDiskBefore);
    CPresetBank::setFileOperationHook(nullptr);
}

} // namespace
