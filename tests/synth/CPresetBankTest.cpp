/*
 * Holds CPresetBank to its file format, to the limits it puts on recalled values and to what a
 * read or a save may leave on disk. Record tests work on a bank in memory; file tests share a
 * fixture that points the bank into a fresh folder, which keeps them off the user's own bank.
 * Helpers cut bytes out of records or plant them there, and the control table supplies the ranges
 * that recalled values are judged by. The tests of leftover temporary files also fork processes,
 * to get writers that are dead, alive or killed in the middle of a save.
 */
#include "synth/CPresetBank.h"
#include "support/FileBytes.h"
#include "support/ScopedFileSizeLimit.h"
#include "synth/CQuorSynthControls.h"
#include "synth/QuorSynthControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
namespace id = QuorControlId;
using korvane::test::Bytes;
using korvane::test::readFileBytes;
using korvane::test::writeFileBytes;

constexpr std::size_t kRecord = CPresetBank::kRecordBytes;
constexpr std::size_t kBank = CPresetBank::kBankFileBytes;

// Sorted because directory_iterator gives entries in no set order and callers compare the result
// with literal lists. What lies inside sub-folders is not listed.
std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes slice(const unsigned char* bytes, std::size_t offset, std::size_t count)
{
    return Bytes(bytes + offset, bytes + offset + count);
}

Bytes memoryOf(const CPresetBank& bank)
{
    return Bytes(bank.m_presetRecords.begin(), bank.m_presetRecords.end());
}

// Little-endian bytes of a value, as the bank file stores it.
template <typename T>
Bytes le(T value)
{
    // bit_cast needs equal sizes, so T must be 4 or 8 bytes wide. Shifting the integer puts the
    // low byte first whatever the machine's own order: the double 0.5 is 0x3FE0000000000000 and
    // becomes six zero bytes, then E0 3F.
    const auto raw = std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(value);
    Bytes bytes(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(raw >> (8 * i));
    return bytes;
}

// Plants raw bytes in a record without going through storeControls, so a test can load values
// outside a control's range. The offset counts from the start of the record and is not checked.
void put(CPresetBank& bank, int record, std::size_t offset, const Bytes& bytes)
{
    std::copy(bytes.begin(), bytes.end(), bank.m_presetRecords.begin() + record * kRecord + offset);
}

// An unknown id fails the test but yields an empty row instead of a null dereference, so the
// caller can go on to its other controls. The row is static because a reference to it leaves the
// function.
const QuorControlRow& rowOf(int controlId)
{
    const QuorControlRow* row = findQuorControlById(controlId);
    EXPECT_NE(row, nullptr) << "no control with id " << controlId;
    static const QuorControlRow none{};
    return row != nullptr ? *row : none;
}

// A value inside the control's range that is neither its default nor a whole number where the
// type allows fractions, and that a float cannot hold exactly for double controls, so every
// lossy conversion shows.
double nonDefaultValue(const QuorControlRow& row, int index)
{
    const double lo = row.minValue;
    const double hi = row.maxValue;
    if (row.type == dataInt || row.type == dataUInt)
    {
        // Whole numbers walk through lo + 1 to hi as index grows, and the default is dodged by
        // stepping down one, which still stays at lo or above. With a range of 0 to 9 and index 12
        // this gives 0 + 1 + 12 % 9 = 4, or 3 if 4 is the default. The range must span at least 1,
        // as span is a divisor.
        const int span = static_cast<int>(hi - lo);
        double candidate = lo + 1 + index % span;
        if (candidate == row.defaultValue)
            candidate -= 1;
        return candidate;
    }
    // Steps of the golden ratio scatter the values between 15% and 85% of the range, so controls
    // that follow one another get different fractions and a mix-up of two fields shows. Index 1
    // gives 0.15 + 0.7 * 0.618 = 0.583.
    const double fraction = 0.15 + 0.7 * std::fmod(index * 0.6180339887, 1.0);
    const double value = lo + (hi - lo) * fraction;
    // A float control can hold only the rounded value, so rounding here lets the round trip be
    // compared exactly.
    return row.type == dataFloat ? static_cast<double>(static_cast<float>(value)) : value;
}

// A fresh folder per test, with the bank in a sub-folder that does not exist yet.
class CPresetBankTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so pattern holds the path
        // afterwards.
        std::string pattern = testing::TempDir() + "korvane-bank-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_bankFolder = m_folder / "Korvane";
        m_bankPath = m_bankFolder / "banx.data";
        m_bank.m_bankFilePath = m_bankPath.string();
    }

    void TearDown() override
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Puts a bank file with these bytes in place.
    void placeBankFile(const Bytes& bytes)
    {
        fs::create_directories(m_bankFolder);
        writeFileBytes(m_bankPath, bytes);
    }

    fs::path m_folder;
    fs::path m_bankFolder;
    fs::path m_bankPath;
    CPresetBank m_bank;
};

// The record tests build on this state: they construct a bank, change one record and expect the
// others to be zero still, without reading a file.
TEST(CPresetBankConstructionTest, StartsZeroedAndUsableAtTheDefaultPath)
{
    const CPresetBank bank;
    EXPECT_TRUE(bank.m_bankFileUsable);
    EXPECT_EQ(bank.m_bankFilePath, CPresetBank::defaultBankFilePath());
    EXPECT_TRUE(std::all_of(bank.m_presetRecords.begin(), bank.m_presetRecords.end(),
                            [](unsigned char b) { return b == 0; }));
}

#if defined(__APPLE__)
TEST(CPresetBankPathTest, SharedFolderForEveryUser)
{
    EXPECT_EQ(CPresetBank::defaultBankFilePath(), "/Users/Shared/banx.data");
}
#else
// Sets or removes an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // Copied before the variable changes, since setenv may invalidate the pointer from getenv.
        // A variable that was not set leaves m_old without a value, which differs from one set to
        // an empty string: the destructor unsets the first and restores the second.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// An absolute XDG_DATA_HOME wins, even without HOME. A relative or empty one falls back to
// .local/share under HOME, and with no usable HOME either the path is empty, which readFile then
// treats as an unusable bank.
TEST(CPresetBankPathTest, FollowsTheUserDataFolder)
{
    struct Case
    {
        const char* name;
        const char* dataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"absolute data home", "/srv/data", "/home/ann", "/srv/data/Korvane/banx.data"},
        {"data home without home", "/srv/data", nullptr, "/srv/data/Korvane/banx.data"},
        {"relative data home is ignored", "rel/data", "/home/ann",
         "/home/ann/.local/share/Korvane/banx.data"},
        {"empty data home is ignored", "", "/home/ann", "/home/ann/.local/share/Korvane/banx.data"},
        {"no data home", nullptr, "/home/ann", "/home/ann/.local/share/Korvane/banx.data"},
        {"neither", nullptr, nullptr, ""},
        {"empty home", nullptr, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both variables are restored at the end of each pass, so one case's environment does not
        // reach the next. A null value removes the variable.
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(CPresetBank::defaultBankFilePath(), c.expected);
    }
}
#endif

// The sub-folder is missing too, so readFile has to create it before the file. The bytes in memory
// and on disk must agree afterwards.
TEST_F(CPresetBankTest, ReadingWithoutAFileCreatesOneWithInitialRecords)
{
    m_bank.readFile();

    EXPECT_TRUE(m_bank.m_bankFileUsable);
    const Bytes file = readFileBytes(m_bankPath);
    ASSERT_EQ(file.size(), kBank);
    EXPECT_EQ(file, memoryOf(m_bank));

    for (int k = 0; k < CPresetBank::kRecordCount; ++k)
    {
        SCOPED_TRACE("record " + std::to_string(k));
        const std::string expected = std::to_string(k) + " file error";
        EXPECT_EQ(m_bank.name(k), expected);
        const unsigned char* record = file.data() + k * kRecord;
        Bytes expectedName(expected.begin(), expected.end());
        // The NUL belongs to the comparison. An initial name ends at it and reads back without
        // padding, while a name written by storeControls is filled up to 16 bytes with spaces.
        expectedName.push_back(0);
        EXPECT_EQ(slice(record, 0, expectedName.size()), expectedName);
    }

    struct Field
    {
        const char* name;
        std::size_t offset;
        Bytes bytes;
    };
    // The offsets are written out as literals because they are the file format: a field that moved
    // would misread banks already on disk. The type given to le sets the width that is compared, 4
    // bytes for m_FilteDis and 8 for m_Osc1lev.
    const Field fields[] = {
        {"m_uOscWaveform (SINEFOLD)", 16, le<uint32_t>(2)},
        {"m_uOscWaveform2 (TRI)", 20, le<uint32_t>(3)},
        {"m_uOscWaveform3 (SQUARE)", 24, le<uint32_t>(4)},
        {"m_Osc1lev", 32, le(0.75)},
        {"m_mThreshold", 72, le(0.0)},
        {"m_PWM1", 96, le(50.0)},
        {"m_dSustainLevel", 128, le(0.707)},
        {"m_dReleaseTime_mSecf", 232, le(2000.0)},
        {"m_Dismamount", 376, le(0.00001)},
        {"m_dVolume_dB", 440, le(0.0)},
        {"m_FilteDis", 464, le<int32_t>(1)},
        {"m_Chordmodestartnote", 480, le<int32_t>(3)},
        {"m_delay_sm", 608, le(250.0)},
        {"m_delayfeedback", 616, le(0.5)},
        {"m_foldback2", 672, le(0.5)},
    };
    // The first record, one in the middle and the last.
    for (int k : {0, 12, 64})
        for (const Field& f : fields)
        {
            SCOPED_TRACE(std::string(f.name) + " in record " + std::to_string(k));
            EXPECT_EQ(slice(file.data(), k * kRecord + f.offset, f.bytes.size()), f.bytes);
        }

    // A never-saved record loads silent, with the initial waveforms.
    CQuorSynthControls controls;
    m_bank.recallControls(12, controls);
    EXPECT_EQ(controls.m_dVolume_dB, 0.0);
    EXPECT_EQ(controls.m_uOscWaveform, 2u);
    EXPECT_EQ(controls.m_uOscWaveform2, 3u);
    EXPECT_EQ(controls.m_uOscWaveform3, 4u);
    EXPECT_EQ(controls.m_dSustainLevelf, 0.707);
}

TEST_F(CPresetBankTest, ReinitialiseWipesSavedPresetsInMemoryAndOnDisk)
{
    m_bank.readFile();
    const Bytes initial = readFileBytes(m_bankPath);

    CQuorSynthControls controls;
    controls.m_dVolume_dB = 0.5;
    m_bank.storeControls(5, controls, "Keeper");
    ASSERT_TRUE(m_bank.writeFile());
    // Makes sure that the save changed the file; otherwise the comparisons after reinitialise
    // would prove nothing.
    ASSERT_NE(readFileBytes(m_bankPath), initial);

    m_bank.reinitialise();
    EXPECT_EQ(memoryOf(m_bank), initial);
    EXPECT_EQ(readFileBytes(m_bankPath), initial);
}

// Gives each stored control a value of its own, sends the set through record 7 and compares both
// ways of reading it back: recallControls into a second set of controls, and storedValue straight
// from the record.
TEST(CPresetBankRecordTest, StoreThenRecallGivesBackEveryStoredControl)
{
    CQuorSynthControls source;
    int index = 0;
    for (int controlId : CPresetBank::loadReportIds())
    {
        const QuorControlRow& row = rowOf(controlId);
        writeQuorControl(source, row, nonDefaultValue(row, index++));
    }

    CPresetBank bank;
    bank.storeControls(7, source, "Round trip");

    CQuorSynthControls target;
    // These controls have no field in the record. They get values that stand out, so a recall that
    // reset them would be noticed.
    target.m_FM2 = 7.0;
    target.m_test = 3.0f;
    target.m_PresetNumber = 33;
    target.m_bank = 2;
    bank.recallControls(7, target);

    for (int controlId : CPresetBank::loadReportIds())
    {
        const QuorControlRow& row = rowOf(controlId);
        SCOPED_TRACE(row.variableName);
        const double stored = readQuorControl(source, row);
        // If the value equalled the default, a control that recall passed over would look as if it
        // had been restored.
        ASSERT_NE(stored, row.defaultValue);
        EXPECT_EQ(readQuorControl(target, row), stored);
        // storedValue gives a float, so a double control is narrowed in the same way before the
        // comparison.
        EXPECT_EQ(bank.storedValue(7, controlId), static_cast<float>(stored));
    }

    // Controls the record does not hold keep what they had.
    EXPECT_EQ(target.m_FM2, 7.0);
    EXPECT_EQ(target.m_test, 3.0f);
    EXPECT_EQ(target.m_PresetNumber, 33);
    EXPECT_EQ(target.m_bank, 2u);
    // Asking for a control that the record does not hold gives 0 rather than an error.
    EXPECT_EQ(bank.storedValue(7, id::m_FM2), 0.0f);
    EXPECT_EQ(bank.storedValue(7, id::m_PresetNumber), 0.0f);

    // Only record 7 changed.
    const auto begin = bank.m_presetRecords.begin();
    EXPECT_TRUE(std::all_of(begin, begin + 7 * kRecord, [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(begin + 8 * kRecord, bank.m_presetRecords.end(),
                            [](unsigned char b) { return b == 0; }));
}

TEST(CPresetBankRecordTest, StoreWritesFieldsAtTheirPersistedOffsetsAndKeepsReservedBytes)
{
    CQuorSynthControls controls;
    controls.m_uOscWaveform = 7;
    controls.m_Osc1lev = 0.5;
    controls.m_Osc1Oct = -2;
    controls.m_mThreshold = 17;
    controls.m_PWM1 = 33.25f;
    controls.m_cents2 = -12.5f;
    controls.n_Cnoteosc2 = 1;
    controls.n_Cnoteosc3 = 2;
    controls.n_Enoteosc2 = 4;
    controls.n_Enoteosc3 = 7;
    controls.n_Bnoteosc2 = 11;
    controls.n_Bnoteosc3 = 12;
    controls.m_Chordmodestartnote = 5;
    controls.m_chordtone = -24;
    controls.m_FOLD3MODAMOUNT = 0.25;

    constexpr unsigned char kFill = 0xA5;
    CPresetBank bank;
    // A non-zero fill tells a byte that was left alone from one that was written as zero.
    bank.m_presetRecords.fill(kFill);
    bank.storeControls(3, controls, "Lead");
    const unsigned char* record = bank.m_presetRecords.data() + 3 * kRecord;

    struct Field
    {
        const char* name;
        std::size_t offset;
        Bytes bytes;
    };
    // Some controls change type on the way to disk. m_mThreshold is an int stored as a double: 17
    // is 0x4031000000000000, so its bytes end in 31 40. The chord intervals lie in pairs 8 bytes
    // apart from offset 272, osc2 before osc3: E is note 4 and starts at 272 + 32 = 304, B is note
    // 11 and starts at 360.
    const Field fields[] = {
        {"name", 0,
         Bytes{'L', 'e', 'a', 'd', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
        {"m_uOscWaveform uint32", 16, {0x07, 0x00, 0x00, 0x00}},
        {"m_Osc1lev double", 32, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}},
        {"m_Osc1Oct int32", 56, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"m_mThreshold int as double", 72, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0x40}},
        {"m_PWM1 float as double", 96, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x40, 0x40}},
        {"m_cents2 float", 104, {0x00, 0x00, 0x48, 0xC1}},
        {"chord C osc2", 272, {0x01, 0x00, 0x00, 0x00}},
        {"chord C osc3", 276, {0x02, 0x00, 0x00, 0x00}},
        {"chord E osc2", 272 + 8 * 4, {0x04, 0x00, 0x00, 0x00}},
        {"chord E osc3", 276 + 8 * 4, {0x07, 0x00, 0x00, 0x00}},
        {"chord B osc2", 272 + 8 * 11, {0x0B, 0x00, 0x00, 0x00}},
        {"chord B osc3", 276 + 8 * 11, {0x0C, 0x00, 0x00, 0x00}},
        {"m_Chordmodestartnote int32", 480, {0x05, 0x00, 0x00, 0x00}},
        {"m_chordtone int32", 484, {0xE8, 0xFF, 0xFF, 0xFF}},
        {"m_FOLD3MODAMOUNT double", 712, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F}},
    };
    for (const Field& f : fields)
    {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(slice(record, f.offset, f.bytes.size()), f.bytes);
    }

    // Gaps of 4 bytes that a store must not touch. The one at 28, for example, lies between the
    // uint32 at 24 and the double at 32.
    for (std::size_t reserved :
         {28, 68, 204, 372, 388, 404, 420, 452, 468, 500, 540, 580, 636, 692})
    {
        SCOPED_TRACE("reserved bytes at " + std::to_string(reserved));
        EXPECT_EQ(slice(record, reserved, 4), Bytes(4, kFill));
    }
    // The records on both sides of record 3 must keep the fill, which shows that the store stays
    // within its own kRecord bytes.
    EXPECT_EQ(slice(bank.m_presetRecords.data(), 2 * kRecord, kRecord), Bytes(kRecord, kFill));
    EXPECT_EQ(slice(bank.m_presetRecords.data(), 4 * kRecord, kRecord), Bytes(kRecord, kFill));
}

// A name takes exactly 16 bytes, filled up with spaces. A UTF-8 character that would cross the end
// is dropped whole instead of being split: "Pad" and four three-byte characters make 3 + 4 * 3 =
// 15 bytes, the fifth does not fit, and one space fills the last byte.
TEST(CPresetBankRecordTest, NameIsCutAndPaddedToSixteenBytes)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"short", "Lead", "Lead            "},
        {"exactly sixteen", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"twenty characters", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"empty", "", std::string(16, ' ')},
        {"no text", nullptr, std::string(16, ' ')},
        // 15 ASCII bytes and a two-byte character: the character does not fit.
        {"cut inside a character", "Mellow strings \xC3\xA9", "Mellow strings  "},
        // Three-byte characters from byte 3 on: the fifth would end at byte 18.
        {"cut inside a long character",
         "Pad\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "Pad\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPresetBank bank;
        // '#' occurs in none of the names and is not the padding either, so a byte the store
        // skipped would show.
        bank.m_presetRecords.fill('#');
        bank.storeControls(9, CQuorSynthControls{}, c.text);
        EXPECT_EQ(bank.name(9), c.expected);
        const unsigned char* record = bank.m_presetRecords.data() + 9 * kRecord;
        EXPECT_EQ(std::string(record, record + 16), c.expected);
    }
}

TEST(CPresetBankRecordTest, NameReaderStopsAtNulOrAfterSixteenBytes)
{
    CPresetBank bank;
    // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
    // would end at "ab".
    const std::string withNul("ab\0cd", 5);
    std::copy(withNul.begin(), withNul.end(), bank.m_presetRecords.begin() + 4 * kRecord);
    EXPECT_EQ(bank.name(4), "ab");

    // A full name is followed directly by non-zero field bytes, which must not join it.
    std::fill_n(bank.m_presetRecords.begin() + 5 * kRecord, 20, 'X');
    EXPECT_EQ(bank.name(5), std::string(16, 'X'));
}

TEST(CPresetBankRecordTest, RecordIndexOutsideTheBankIsLimitedToIt)
{
    struct Case
    {
        int index;
        int record;
    };
    // The last record is 64, so 65 is the first index past the end. The extreme values also show
    // that the index is limited before it is multiplied by the record size, where INT_MAX would
    // overflow.
    const Case cases[] = {{-1, 0}, {INT_MIN, 0}, {65, 64}, {1000, 64}, {INT_MAX, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("index " + std::to_string(c.index));
        CPresetBank bank;
        CQuorSynthControls controls;
        controls.m_wetlevel = 0.5;
        bank.storeControls(c.index, controls, "Edge");
        EXPECT_EQ(bank.name(c.record), "Edge            ");
        // Reading limits the index in the same way, so the index used for the store finds the same
        // record again.
        EXPECT_EQ(bank.name(c.index), "Edge            ");
        EXPECT_EQ(bank.storedValue(c.index, id::m_wetlevel), 0.5f);
        CQuorSynthControls recalled;
        bank.recallControls(c.index, recalled);
        EXPECT_EQ(recalled.m_wetlevel, 0.5);
    }
}

// One raw field value and what a load makes of it.
struct RecallCase
{
    const char* name;
    int controlId;
    std::size_t offset;
    Bytes raw;
    // What the control holds afterwards, widened to double, as readQuorControl gives it.
    double expected;
};

TEST(CPresetBankRecallTest, FieldsAreConvertedAndLimitedToTheirControl)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // A load converts to the control's type and keeps the result in range. As an int, 7.99 loses
    // its fraction and gives 7, while 1e300 ends at the maximum of 30. An infinite double goes to
    // the limit on its side, but a NaN has no side and gives a value of the control's own: 50 for
    // m_PWM1, 2.5 for m_cents2. The lower limit of m_Osc1lev is the float 0.001f, which is not
    // quite the double 0.001, hence the cast.
    const RecallCase cases[] = {
        {"int stored as double truncates", id::m_mThreshold, 72, le(7.99), 7},
        {"int stored as double above max", id::m_mThreshold, 72, le(1e300), 30},
        {"int stored as double below min", id::m_mThreshold, 72, le(-0.5), 0},
        {"int stored as double NaN", id::m_mThreshold2, 80, le(nan), 0},
        {"double below min", id::m_Osc1lev, 32, le(0.0), static_cast<double>(0.001f)},
        {"double above max", id::m_Osc1lev, 32, le(2.0), 1},
        {"double infinite", id::m_Osc1lev, 32, le(inf), 1},
        {"double negative infinite", id::m_dFcControl, 152, le(-inf), 100},
        {"double in range kept exactly", id::m_dFcControl, 152, le(123.456789), 123.456789},
        {"float stored as double narrows", id::m_FM2RATIO, 584, le(3.1), static_cast<double>(3.1f)},
        {"float stored as double too big for a float", id::m_FM2RATIO, 584, le(1e40), 24},
        {"float stored as double NaN", id::m_PWM1, 96, le(nan), 50},
        {"float above max", id::m_cents2, 104, le(75.0f), 50},
        {"float NaN", id::m_cents2, 104, le(std::numeric_limits<float>::quiet_NaN()), 2.5},
        {"float infinite", id::m_cents3, 108, le(-std::numeric_limits<float>::infinity()), 5.25},
        {"uint above max", id::m_uOscWaveform, 16, le<uint32_t>(4000000000u), 9},
        {"uint chord interval above max", id::n_Bnoteosc3, 364, le<uint32_t>(13), 12},
        {"int below min", id::m_Osc1Oct, 56, le<int32_t>(-7), -3},
        {"int most negative", id::m_Osc1Oct, 56, le<int32_t>(INT32_MIN), -3},
        {"int zero below min of one", id::m_Chordmodestartnote, 480, le<int32_t>(0), 1},
        {"int in range", id::m_chordtone, 484, le<int32_t>(-24), -24},
    };
    for (const RecallCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPresetBank bank;
        // The rest of the record stays zero, so this field alone decides the result.
        put(bank, 9, c.offset, c.raw);
        CQuorSynthControls controls;
        bank.recallControls(9, controls);
        const QuorControlRow& row = rowOf(c.controlId);
        EXPECT_EQ(readQuorControl(controls, row), c.expected);
        // storedValue has to apply the same conversion and limits as recallControls, or the value
        // reported would differ from the one loaded.
        EXPECT_EQ(bank.storedValue(9, c.controlId), static_cast<float>(c.expected));
    }
}

// A file shorter than the bank replaces only as many bytes as it has, even when it ends inside a
// record; a longer one is read up to the size of a bank. Either way the bank stays usable and the
// file stays as it is.
TEST_F(CPresetBankTest, ReadFileReplacesOnlyWhatTheFileHolds)
{
    struct Case
    {
        const char* name;
        std::size_t fileSize;
    };
    const Case cases[] = {
        {"empty file", 0},
        {"one and a half records", kRecord + kRecord / 2},
        {"whole bank", kBank},
        {"longer than the bank", kBank + 3200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file(c.fileSize);
        // As 7 is odd, the pattern takes 256 steps to repeat, so bytes read to a shifted place do
        // not match.
        for (std::size_t i = 0; i < file.size(); ++i)
            file[i] = static_cast<unsigned char>(i * 7 + 1);
        placeBankFile(file);

        m_bank.m_presetRecords.fill(0x5A);
        m_bank.readFile();

        EXPECT_TRUE(m_bank.m_bankFileUsable);
        const std::size_t replaced = std::min(c.fileSize, kBank);
        Bytes expected(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(replaced));
        // The bytes that the file did not reach must still hold the fill set before the read.
        expected.resize(kBank, 0x5A);
        EXPECT_EQ(memoryOf(m_bank), expected);
        EXPECT_EQ(readFileBytes(m_bankPath), file) << "reading must not rewrite the file";
    }
}

// Every stored control after loading any record of a garbage bank: finite and in its range.
std::string outOfRangeControls(const CPresetBank& bank)
{
    // Failures are gathered as text, so one run names every record and control that is out of
    // range. An empty string means that none is.
    std::string failures;
    for (int record = 0; record < CPresetBank::kRecordCount; ++record)
    {
        CQuorSynthControls controls;
        bank.recallControls(record, controls);
        for (int controlId : CPresetBank::loadReportIds())
        {
            const QuorControlRow& row = rowOf(controlId);
            const double recalled = readQuorControl(controls, row);
            const double reported = bank.storedValue(record, controlId);
            // A NaN compares false with both limits, so isfinite is needed to catch it.
            for (double value : {recalled, reported})
                if (!std::isfinite(value) || value < row.minValue || value > row.maxValue)
                    failures += "record " + std::to_string(record) + " " + row.variableName +
                                " = " + std::to_string(value) + "\n";
        }
    }
    return failures;
}

TEST_F(CPresetBankTest, GarbageFileLoadsOnlyValuesInsideEveryControlsRange)
{
    struct Case
    {
        const char* name;
        std::function<unsigned char(std::size_t)> byteAt;
    };
    // The seed is fixed so that a failure can be repeated: mt19937 gives the same numbers for a
    // seed on every platform.
    std::mt19937 random(20240611);
    Bytes noise(kBank);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());
    // The patterns repeat from the start of the file, every 8 bytes for doubles and every 4 for
    // floats. A field whose position is a multiple of its width therefore reads as one whole
    // infinity or NaN, not as a jumble of two.
    const Bytes posInf = le(std::numeric_limits<double>::infinity());
    const Bytes negInf = le(-std::numeric_limits<double>::infinity());
    const Bytes floatNan = le(std::numeric_limits<float>::quiet_NaN());
    const Case cases[] = {
        {"random bytes", [&](std::size_t i) { return noise[i]; }},
        {"all ones (NaN, uint max, int -1)", [](std::size_t) { return 0xFF; }},
        {"0x7F (huge positive numbers)", [](std::size_t) { return 0x7F; }},
        {"0x80 (negative numbers)", [](std::size_t) { return 0x80; }},
        {"all zero", [](std::size_t) { return 0x00; }},
        {"positive infinity doubles", [&](std::size_t i) { return posInf[i % 8]; }},
        {"negative infinity doubles", [&](std::size_t i) { return negInf[i % 8]; }},
        {"NaN floats", [&](std::size_t i) { return floatNan[i % 4]; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file(kBank);
        for (std::size_t i = 0; i < kBank; ++i)
            file[i] = c.byteAt(i);
        placeBankFile(file);
        m_bank.readFile();
        // The read keeps the garbage byte for byte. The limits are applied when a record is
        // recalled or a value is asked for, so the raw bytes in m_presetRecords must not be taken
        // for values in range.
        ASSERT_EQ(memoryOf(m_bank), file);
        EXPECT_EQ(outOfRangeControls(m_bank), "");
        for (int record = 0; record < CPresetBank::kRecordCount; ++record)
            EXPECT_LE(m_bank.name(record).size(), CPresetBank::kNameBytes);
    }
}

// When the bank can be neither read nor created, the object keeps the initial records in memory,
// drops m_bankFileUsable and refuses to write.
TEST_F(CPresetBankTest, UnusableBankFileKeepsInitialRecordsInMemory)
{
    struct Case
    {
        const char* name;
        std::function<std::string()> makePath;
    };
    // No folder can be made below "plain", because it is a regular file. The path is built by a
    // function so that this file is first written when its case runs.
    const Case cases[] = {
        {"path under a regular file",
         [this]
         {
             writeFileBytes(m_folder / "plain", Bytes{'x'});
             return (m_folder / "plain" / "banx.data").string();
         }},
        {"no path", [] { return std::string(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPresetBank bank;
        bank.m_bankFilePath = c.makePath();

        bank.readFile();
        EXPECT_FALSE(bank.m_bankFileUsable);
        EXPECT_EQ(bank.name(12), "12 file error");
        EXPECT_EQ(bank.storedValue(12, id::m_Osc2lev), 0.75f);
        EXPECT_FALSE(bank.writeFile());

        // Once unusable, the file is left alone even where a bank could now be read.
        placeBankFile(Bytes(kBank, 0x44));
        // The path now leads to a whole bank, yet the fill must survive the read: m_bankFileUsable
        // does not come back when the path changes.
        bank.m_bankFilePath = m_bankPath.string();
        bank.m_presetRecords.fill(0x33);
        bank.readFile();
        EXPECT_EQ(memoryOf(bank), Bytes(kBank, 0x33));
    }
    // The attempt to create a bank below it must not have harmed the regular file in the way.
    EXPECT_EQ(readFileBytes(m_folder / "plain"), Bytes{'x'});
}

TEST_F(CPresetBankTest, WriteFileReplacesTheWholeBankAndLeavesNoTemporaryFile)
{
    // Longer than a bank, so a save that wrote over the old file in place would leave 5000 old
    // bytes at its end.
    placeBankFile(Bytes(kBank + 5000, 0xEE));
    for (std::size_t i = 0; i < kBank; ++i)
        m_bank.m_presetRecords[i] = static_cast<unsigned char>(i % 251);

    ASSERT_TRUE(m_bank.writeFile());
    EXPECT_EQ(readFileBytes(m_bankPath), memoryOf(m_bank));
    // The listing is exact: the temporary file is gone, and writeFile on its own leaves no lock
    // file behind.
    EXPECT_EQ(folderEntries(m_bankFolder), std::vector<std::string>{"banx.data"});
}

TEST_F(CPresetBankTest, SaveCutShortLeavesThePreviousBankIntact)
{
    const Bytes previous(kBank, 0x42);
    placeBankFile(previous);
    m_bank.m_presetRecords.fill(0x17);

    bool saved = true;
    {
        // A bank is far larger than 4096 bytes, so the write stops part way. The limit holds for
        // the whole process, which is why the block contains little more than the save.
        const korvane::test::ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        saved = m_bank.writeFile();
    }
    EXPECT_FALSE(saved);
    // A failed save does not give up the bank: a later one may still succeed.
    EXPECT_TRUE(m_bank.m_bankFileUsable);
    // A save that wrote into the bank itself would have left 0x17 at its start. The old bytes
    // survive because the new ones go to a temporary file, which takes the bank's place only once
    // it is complete.
    EXPECT_EQ(readFileBytes(m_bankPath), previous);
    EXPECT_EQ(folderEntries(m_bankFolder), std::vector<std::string>{"banx.data"});
}

TEST_F(CPresetBankTest, SaveOverAFolderFailsAndLeavesItAsItWas)
{
    // A folder stands where the bank should be. A file cannot be renamed over a folder, so the
    // save has to fail at its last step and still clear away its temporary file.
    fs::create_directories(m_bankPath);
    writeFileBytes(m_bankPath / "inside", Bytes{'k', 'e', 'e', 'p'});

    EXPECT_FALSE(m_bank.writeFile());
    EXPECT_TRUE(fs::is_directory(m_bankPath));
    EXPECT_EQ(readFileBytes(m_bankPath / "inside"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(folderEntries(m_bankFolder), std::vector<std::string>{"banx.data"});

    // Reading finds no bank it can use and cannot create one.
    m_bank.readFile();
    EXPECT_FALSE(m_bank.m_bankFileUsable);
    EXPECT_EQ(m_bank.name(0), "0 file error");
}

// Temporary files that saves cut short by a killed process leave beside the bank.
constexpr char kTemporaryPrefix[] = "banx.data.tmp.";

// This process's kernel boot id (without dashes) and PID namespace, as temporary names hold
// them: "<boot>.<namespace>".
struct ProcessSpace
{
    std::string boot;
    std::string pidNamespace;
    std::string text() const { return boot + "." + pidNamespace; }
};

ProcessSpace thisProcessSpace()
{
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    ProcessSpace space;
    std::getline(in, space.boot);
    // The boot id is a UUID of 36 characters; without its 4 dashes 32 remain, the length the test
    // below asks for.
    std::erase(space.boot, '-');
    struct stat pidNamespace = {};
    // The inode number of this entry tells one PID namespace from another. If stat fails the text
    // stays empty, and the test stops at its assertion instead of building wrong names.
    if (::stat("/proc/self/ns/pid", &pidNamespace) == 0)
        space.pidNamespace = std::to_string(pidNamespace.st_ino);
    return space;
}

// The name a writer of this boot and namespace with this PID gives its count-th temporary bank.
std::string temporaryName(const std::string& space, long pid, int count = 0)
{
    // The fields are joined by dots in the order boot, namespace, PID, count, so PID 1234 with
    // count 0 ends in ".1234.0".
    return kTemporaryPrefix + space + "." + std::to_string(pid) + "." + std::to_string(count);
}

// A PID that no process has: a child's that has exited and been reaped.
pid_t deadPid()
{
    // Until it is reaped, an exited child remains as a zombie and its PID is still taken. Linux
    // hands out PIDs in rising order before it starts again, so the number is unlikely to be
    // reused during the test.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

long pidMax()
{
    std::ifstream in("/proc/sys/kernel/pid_max");
    // If the file cannot be opened, the extraction fails at once and leaves this value in place.
    long value = 4194304; // the largest the kernel allows
    in >> value;
    return value;
}

// A child process that lives as long as this object.
class LiveChild
{
public:
    LiveChild()
    {
        int ends[2] = {-1, -1};
        if (::pipe(ends) != 0)
            return;
        m_pid = ::fork();
        // The child has to close its copy of the write end before it reads. As long as it held
        // one, the pipe would count as open and the read would not return when the parent closes
        // its own.
        if (m_pid == 0)
        {
            ::close(ends[1]);
            char byte = 0;
            (void)!::read(ends[0], &byte, 1); // returns once the parent closes its end
            ::_exit(0);
        }
        ::close(ends[0]);
        // The child lives until this end is closed. That also happens when the test process dies
        // without running the destructor, so no child is left over.
        m_release = ends[1];
    }
    ~LiveChild()
    {
        ::close(m_release);
        // The wait has to follow the close above; the other way round, parent and child would wait
        // for each other.
        int status = 0;
        if (m_pid > 0)
            ::waitpid(m_pid, &status, 0);
    }
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

std::vector<std::string> temporaryFiles(const fs::path& folder)
{
    std::vector<std::string> names = folderEntries(folder);
    std::erase_if(names,
                  [](const std::string& name) { return !name.starts_with(kTemporaryPrefix); });
    return names;
}

// Places one file for each way a name or its owner can differ and opens the bank twice, first
// without the lock and then with it. The second read must remove just the files whose writer is
// known to be gone.
TEST_F(CPresetBankTest, OpeningRemovesOnlyTheTemporaryFilesOfWritersThatAreGone)
{
    const ProcessSpace here = thisProcessSpace();
    ASSERT_EQ(here.boot.size(), 32u);
    ASSERT_FALSE(here.pidNamespace.empty());
    const std::string space = here.text();
    std::string otherBoot = here.boot;
    // Swaps one hex digit for another, so the name keeps its length and form and differs in the
    // boot alone.
    otherBoot[0] = otherBoot[0] == 'a' ? 'b' : 'a';
    const std::string otherBootSpace = otherBoot + "." + here.pidNamespace;
    const std::string otherNamespace =
        here.boot + "." + std::to_string(std::stoull(here.pidNamespace) + 1);
    const pid_t dead = deadPid();
    const std::string deadText = std::to_string(dead);
    const LiveChild live;
    ASSERT_GT(live.pid(), 0);

    enum Kind
    {
        file,
        link,
        folder,
        othersFile,
    };
    struct Case
    {
        const char* what;
        std::string name;
        Kind kind;
        // A file goes only if several things hold together: its name has the exact form, it is a
        // regular file of this user, and no process has its PID. Where the name holds a boot and a
        // namespace, they must be this process's own, because a PID that is dead here may be alive
        // in another namespace.
        bool removed;
    };
    // The short names without boot and namespace are judged by the PID alone. PID 0 and negative
    // numbers need cases of their own because kill() takes them for process groups, not for one
    // process. A leading zero is refused too, as a writer does not print its PID that way.
    std::vector<Case> cases = {
        {"dead writer", temporaryName(space, dead), file, true},
        {"dead writer's later file", temporaryName(space, dead, 17), file, true},
        {"PID above pid_max", temporaryName(space, pidMax() + 1), file, true},
        {"older versions' name, dead writer", kTemporaryPrefix + deadText + ".3", file, true},
        {"this process", temporaryName(space, ::getpid()), file, false},
        {"live child", temporaryName(space, live.pid(), 2), file, false},
        {"older versions' name, this process", kTemporaryPrefix + std::to_string(::getpid()) + ".1",
         file, false},
        {"dead PID of another namespace", temporaryName(otherNamespace, dead), file, false},
        {"dead PID of another boot", temporaryName(otherBootSpace, dead), file, false},
        {"link named as a dead writer's", temporaryName(space, dead, 5), link, false},
        {"folder named as a dead writer's", temporaryName(space, dead, 6), folder, false},
        {"no count", kTemporaryPrefix + space + "." + deadText, file, false},
        {"one field more", temporaryName(space, dead) + ".part", file, false},
        {"leading zero", kTemporaryPrefix + space + ".0" + deadText + ".0", file, false},
        {"PID 0", temporaryName(space, 0), file, false},
        {"negative PID", temporaryName(space, -dead), file, false},
        {"text for the count", kTemporaryPrefix + deadText + ".x", file, false},
        {"another bank's", "other.data.tmp." + space + "." + deadText + ".0", file, false},
        {"prefixed", "x" + temporaryName(space, dead), file, false},
    };
    // Only root can give a file away, so other users run the test without this case.
    if (::geteuid() == 0)
        cases.push_back({"another user's file", temporaryName(space, dead, 7), othersFile, false});

    fs::create_directories(m_bankFolder);
    const Bytes partial(1000, 0x5A);
    const fs::path target = m_bankFolder / "target";
    writeFileBytes(target, partial);
    for (const Case& c : cases)
    {
        const fs::path path = m_bankFolder / c.name;
        if (c.kind == link)
            fs::create_symlink(target, path);
        else if (c.kind == folder)
            fs::create_directory(path);
        else
            writeFileBytes(path, partial);
        if (c.kind == othersFile)
        {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); // nobody
        }
    }
    // symlink_status looks at the link itself, so a link counts as present whatever became of its
    // target.
    const auto present = [&](const Case& c)
    { return fs::symlink_status(m_bankFolder / c.name).type() != fs::file_type::not_found; };

    // Without the bank lock (its file cannot be opened) nothing is judged.
    fs::create_directory(m_bankFolder / "banx.data.lock");
    // There is no bank yet, so this read also creates one; the missing lock must not make it
    // unusable.
    m_bank.readFile();
    ASSERT_TRUE(m_bank.m_bankFileUsable);
    for (const Case& c : cases)
        EXPECT_TRUE(present(c)) << c.what << " removed without the bank lock";

    fs::remove(m_bankFolder / "banx.data.lock");
    // The same bank object is read a second time, which shows that the clean-up belongs to
    // readFile and not to the creation of the bank.
    m_bank.readFile();
    for (const Case& c : cases)
        EXPECT_EQ(present(c), !c.removed) << c.what << ": " << c.name;
    // Removing or changing a file through the link would have hit the target.
    EXPECT_EQ(readFileBytes(target), partial) << "a link was followed";
    EXPECT_EQ(fs::file_size(m_bankPath), kBank);
}

TEST_F(CPresetBankTest, SavesKilledAtRandomMomentsLeaveNothingOnceTheBankIsOpenedAgain)
{
    m_bank.readFile();
    // Kill processes in the middle of their saves until some left a temporary file.
    std::mt19937 random(20270114);
    int kills = 0;
    // Whether a kill lands inside a save is chance, so it is tried until three files are left
    // over; 500 rounds bound the time if that does not happen.
    while (temporaryFiles(m_bankFolder).size() < 3 && kills < 500)
    {
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0)
        {
            // The child saves in an endless loop and ends only when it is killed, so it does not
            // return into the test framework.
            std::array<unsigned char, kRecord> values{};
            for (int k = 0;; ++k)
            {
                CQuorSynthControls controls;
                controls.m_dFcControl = 20 + k % 100;
                CPresetBank::writeRecord(values.data(), controls, "Killed");
                m_bank.saveRecord(k % CPresetBank::kRecordCount, values.data());
            }
        }
        // Waits between 1 and just under 21 ms, so the kills fall at different points of a save: a
        // draw of 45000 gives 1000 + 5000 microseconds, or 6 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 20000));
        ::kill(saver, SIGKILL);
        // The child is reaped before the next round, so its PID is free and its files count as
        // those of a dead writer when the bank is opened.
        int status = 0;
        ::waitpid(saver, &status, 0);
        ++kills;
    }
    // Fewer than three leftovers will do, but with none the clean-up below would have nothing to
    // show.
    ASSERT_FALSE(temporaryFiles(m_bankFolder).empty())
        << "no save was cut short in " << kills << " kills";

    CPresetBank next;
    next.m_bankFilePath = m_bankPath.string();
    next.readFile();
    EXPECT_TRUE(next.m_bankFileUsable);
    // The lock file stays beside the bank; just the temporary files have to go.
    EXPECT_EQ(folderEntries(m_bankFolder),
              (std::vector<std::string>{"banx.data", "banx.data.lock"}));
    EXPECT_EQ(fs::file_size(m_bankPath), kBank);
}

TEST(CPresetBankReportTest, LoadReportListsEveryStoredControlOnceInHostOrder)
{
    // Compared as a sequence, so a changed order fails as well as a missing id. The round trip and
    // garbage tests walk through this same list, and a control that dropped out of it would go
    // unchecked there.
    const std::vector<int> expected = {
        0,   1,   2,   3,   4,   5,   6,   7,   8,   27,  28,  29,  106, 38,  39,  10,
        11,  12,  13,  107, 25,  26,  18,  23,  108, 20,  21,  22,  33,  34,  35,  36,
        24,  16,  109, 101, 104, 103, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
        120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 32,  134,
        135, 140, 141, 146, 147, 31,  17,  136, 137, 102, 105, 138, 139, 142, 143, 144,
        145, 150, 151, 152, 154, 155, 156, 100, 14,  9,   15,  30,  37,  165, 166, 43,
        44,  159, 160, 161, 163, 19,  162, 168, 169, 170, 171, 172, 173, 174, 175, 176};
    const std::span<const int> ids = CPresetBank::loadReportIds();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), expected);

    const std::set<int> unique(ids.begin(), ids.end());
    // A set drops duplicates, so equal sizes mean that no id is listed twice.
    EXPECT_EQ(unique.size(), ids.size());
    // These controls must stay out of the list. A load that reported one would announce a value
    // the record does not hold, as storedValue shows by giving 0 for m_FM2.
    for (int notStored :
         {id::m_FM2, id::m_FM3, id::m_test, id::m_unison, id::m_SAVE, id::m_PresetNumber,
          id::m_bank, id::m_loadPR, id::m_savePR, id::m_PRESETUP, id::m_PRESETDOWN})
        EXPECT_EQ(unique.count(notStored), 0u) << "id " << notStored;
}

} // namespace
