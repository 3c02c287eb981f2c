// What may stand at the bank's path besides a bank, and what a save may meet: none of it loses
// presets, hangs the host or hands out permissions.
#include "FakeSynthViews.h"
#include "SynthFixture.h"

#include "support/FileBytes.h"
#include "support/ScopedFileSizeLimit.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
namespace Id = QuorControlId;
using korvane::test::Bytes;
using korvane::test::readFileBytes;
using korvane::test::writeFileBytes;

constexpr uid_t kNobody = 65534;

mode_t currentUmask()
{
    // umask can be read only by setting it, so the old mask is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Runs check as an ordinary user: root reads and writes whatever the permission bits say, so
// a test of them forks and drops to "nobody" first. True when check returned true.
bool asOrdinaryUser(const std::function<bool()>& check)
{
    // Without root the permission bits already apply, so check runs in this process and no fork is
    // needed.
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The group goes first: once the user ID is dropped, the process may no longer change its
        // group. _exit skips the test program's exit handlers in the child, and the status carries
        // the outcome: 0 for true, 1 for false, 2 when the drop failed.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

class CPresetBankHostileFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "korvane-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The ordinary user of asOrdinaryUser must reach the folder.
        fs::permissions(m_folder, fs::perms::all);
        bank.m_bankFilePath = bankPath().string();
    }
    void TearDown() override
    {
        // SaveIntoAReadOnlyFolderFailsAndKeepsTheBankUsable takes write permission away, and
        // without it an ordinary user could not remove the folder's entries.
        fs::permissions(m_folder, fs::perms::all);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    fs::path bankPath() const { return m_folder / "banx.data"; }

    fs::path m_folder;
    CPresetBank bank;
};

TEST_F(CPresetBankHostileFileTest, BankTheUserCannotReadIsLeftAloneAndUnusable)
{
    const Bytes presets(CPresetBank::kBankFileBytes, 0x5A);
    writeFileBytes(bankPath(), presets);
    fs::permissions(bankPath(), fs::perms::none);

    const std::string path = bankPath().string();
    EXPECT_TRUE(asOrdinaryUser(
        [&]
        {
            // When check runs in a forked child, changes to its memory do not reach this process,
            // so the verdict has to travel in the return value.
            CPresetBank reader;
            reader.m_bankFilePath = path;
            reader.readFile();
            return !reader.m_bankFileUsable && reader.name(3) == "3 file error";
        }));
    fs::permissions(bankPath(), fs::perms::owner_read);
    EXPECT_EQ(readFileBytes(bankPath()), presets) << "the presets were replaced";
}

TEST_F(CPresetBankHostileFileTest, FifoInPlaceOfTheBankNeitherBlocksNorIsReplaced)
{
    ASSERT_EQ(::mkfifo(bankPath().c_str(), 0644), 0);
    auto reading = std::async(std::launch::async, [&] { bank.readFile(); });
    // Opening a FIFO for reading normally blocks until a writer comes. The read runs on a thread
    // of its own so that this can be noticed, but the future's destructor waits for that thread,
    // so a stuck reader has to be released before the test can fail and return.
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
    {
        // Unblock the reader so the test can end.
        const int fd = ::open(bankPath().c_str(), O_WRONLY | O_NONBLOCK);
        ::close(fd);
        FAIL() << "reading the bank blocked on a FIFO";
    }
    EXPECT_FALSE(bank.m_bankFileUsable);
    struct stat info = {};
    ASSERT_EQ(::lstat(bankPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(CPresetBankHostileFileTest, LinkedBankIsReplacedByAFileWithOrdinaryPermissions)
{
    // A link to a file of the user's own with setuid and world-write bits.
    const fs::path target = m_folder / "target";
    const Bytes presets(CPresetBank::kBankFileBytes, 0x21);
    writeFileBytes(target, presets);
    // 04777 is setuid plus full access for everyone; a save that copied the mode of the old file
    // would carry it over to the new bank.
    ASSERT_EQ(::chmod(target.c_str(), 04777), 0);
    fs::create_symlink(target, bankPath());

    bank.readFile();
    ASSERT_TRUE(bank.m_bankFileUsable);
    EXPECT_EQ(Bytes(bank.m_presetRecords.begin(), bank.m_presetRecords.end()), presets);
    CBankWorker::Record values{};
    CPresetBank::writeRecord(values.data(), CQuorSynthControls{}, "Keys");
    ASSERT_TRUE(bank.saveRecord(4, values.data()));

    struct stat info = {};
    ASSERT_EQ(::lstat(bankPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A new bank gets 0644 less the umask: with 022 that is 0644, with 077 it is 0600. Masking
    // with 07777 keeps the setuid bit in the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0644 & ~currentUmask());
    EXPECT_EQ(readFileBytes(target), presets) << "the link's target is not the bank";
}

TEST_F(CPresetBankHostileFileTest, LinkToAnotherUsersFileIsNotABank)
{
    const fs::path target = m_folder / "theirs";
    writeFileBytes(target, Bytes(CPresetBank::kBankFileBytes, 0x33));
    if (::geteuid() == 0)
    {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    }
    // Root can give its own file to another user to get a foreign owner. An ordinary user cannot,
    // so the link goes to /etc/passwd, which belongs to root.
    fs::create_symlink(::geteuid() == 0 ? target : fs::path("/etc/passwd"), bankPath());

    bank.readFile();
    EXPECT_FALSE(bank.m_bankFileUsable);
    EXPECT_EQ(bank.name(0), "0 file error");
    EXPECT_TRUE(fs::is_symlink(bankPath()));
}

TEST_F(CPresetBankHostileFileTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheBankUsable)
{
    // Reading creates the bank, so this has to happen while the folder can still be written.
    bank.readFile();
    const Bytes before = readFileBytes(bankPath());
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const std::string path = bankPath().string();
    EXPECT_TRUE(asOrdinaryUser(
        [&]
        {
            CPresetBank saver;
            saver.m_bankFilePath = path;
            saver.readFile();
            CBankWorker::Record values{};
            CPresetBank::writeRecord(values.data(), CQuorSynthControls{}, "Lost");
            // The order of the operands matters: usable after reading, then the save refused, then
            // still usable.
            return saver.m_bankFileUsable && !saver.saveRecord(2, values.data()) &&
                   saver.m_bankFileUsable;
        }));
    EXPECT_EQ(readFileBytes(bankPath()), before);
}

// The synth tells the user when a save did not reach the disk.
class SaveFailedTest : public SynthFixture
{
protected:
    void SetUp() override
    {
        SynthFixture::SetUp();
        giveViews(*synth, views);
        prepare();
    }
    void pressSave()
    {
        // Sends the opposite of the current value, so a second press is a change as well.
        const uint32_t position = findQuorControlById(Id::m_savePR)->position;
        synth->setNormalized(position, false, synth->m_savePR ? 0.0f : 1.0f);
    }
    void ping()
    {
        EditorMessage msg;
        msg.code = editorTimerPing;
        synth->onEditorMessage(&msg);
    }
    FakeSynthViews views;
    FakeNameField& field = views.field;
};

TEST_F(SaveFailedTest, ShownInTheNameFieldOnTheUiThread)
{
    field.setText("Brass");
    {
        // A bank has 65 records of at least 720 bytes, far more than 4096, so the write stops part
        // way. The block ends the limit before the second save, which must succeed.
        const korvane::test::ScopedFileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.active());
        pressSave();
    }
    EXPECT_EQ(field.text(), "save failed");
    EXPECT_TRUE(probe().bank().m_bankFileUsable);
    field.setText("Brass");
    pressSave();
    EXPECT_EQ(field.text(), "Brass") << "the next save works";
}

TEST_F(SaveFailedTest, ShownAtThePingAfterAFailedSaveOfTheWorker)
{
    synth->setProcessingActive(true);
    {
        const korvane::test::ScopedFileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.active());
        pressSave();
        // Lets the worker finish while the limit still holds; otherwise its save could run after
        // the block and succeed.
        probe().bankWorker().flush();
    }
    // The worker's failure is not shown by itself: the field stays empty until the editor's ping
    // picks it up.
    EXPECT_EQ(field.text(), "");
    ping();
    EXPECT_EQ(field.text(), "save failed");
    EXPECT_TRUE(probe().bankWorker().usable());
}

} // namespace
