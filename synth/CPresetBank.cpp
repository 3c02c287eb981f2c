#include "synth/CPresetBank.h"

#include "synth/CQuorSynthControls.h"
#include "synth/QuorSynthControlTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace id = QuorControlId;

enum class FieldKind : uint8_t
{
    u32,
    i32,
    f32,
    f64,
};

struct PresetField
{
    uint16_t offset;
    FieldKind kind;
    int controlId;
};

using enum FieldKind;

// Where each stored control lives in a record and how it is stored. Persisted bank layout:
// never change an offset or a kind. Bytes not listed (beyond the name) are reserved.
constexpr PresetField kFields[] = {
    {16, u32, id::m_uOscWaveform},
    {20, u32, id::m_uOscWaveform2},
    {24, u32, id::m_uOscWaveform3},
    {32, f64, id::m_Osc1lev},
    {40, f64, id::m_Osc2lev},
    {48, f64, id::m_Osc3lev},
    {56, i32, id::m_Osc1Oct},
    {60, u32, id::m_osc2sem},
    {64, u32, id::m_osc3sem},
    {72, f64, id::m_mThreshold},
    {80, f64, id::m_mThreshold2},
    {88, f64, id::m_mThreshold3},
    {96, f64, id::m_PWM1},
    {104, f32, id::m_cents2},
    {108, f32, id::m_cents3},
    {112, f64, id::m_dAttackTime_mSec},
    {120, f64, id::m_dDecayTime_mSec},
    {128, f64, id::m_dSustainLevel},
    {136, f64, id::m_dReleaseTime_mSec},
    {144, f64, id::m_FilterEnv1},
    {152, f64, id::m_dFcControl},
    {160, f64, id::m_dQControl},
    {168, u32, id::m_fFilterM1},
    {172, u32, id::m_SeriesParralell},
    {176, f64, id::m_FilterEnv2},
    {184, f64, id::m_dFcControl2},
    {192, f64, id::m_dQControl2},
    {200, u32, id::m_Moogtype},
    {208, f64, id::m_dAttackTime_mSecf},
    {216, f64, id::m_dDecayTime_mSecf},
    {224, f64, id::m_dSustainLevelf},
    {232, f64, id::m_dReleaseTime_mSecf},
    {240, u32, id::m_dLFO1Rate},
    {244, u32, id::m_uLFO1Waveform},
    {248, f64, id::m_dLFO1Amplitude},
    {256, u32, id::m_dLFO2Rate},
    {260, u32, id::m_uLFO2Waveform},
    {264, f64, id::m_dLFO2Amplitude},
    // Chord intervals: one (oscillator 2, oscillator 3) pair per pitch class, C to B.
    {272, u32, id::n_Cnoteosc2},
    {276, u32, id::n_Cnoteosc3},
    {280, u32, id::n_CSnoteosc2},
    {284, u32, id::n_CSnoteosc3},
    {288, u32, id::n_Dnoteosc2},
    {292, u32, id::n_Dnoteosc3},
    {296, u32, id::n_DSnoteosc2},
    {300, u32, id::n_DSnoteosc3},
    {304, u32, id::n_Enoteosc2},
    {308, u32, id::n_Enoteosc3},
    {312, u32, id::n_Fnoteosc2},
    {316, u32, id::n_Fnoteosc3},
    {320, u32, id::n_FSnoteosc2},
    {324, u32, id::n_FSnoteosc3},
    {328, u32, id::n_Gnoteosc2},
    {332, u32, id::n_Gnoteosc3},
    {336, u32, id::n_GSnoteosc2},
    {340, u32, id::n_GSnoteosc3},
    {344, u32, id::n_Anoteosc2},
    {348, u32, id::n_Anoteosc3},
    {352, u32, id::n_ASnoteosc2},
    {356, u32, id::n_ASnoteosc3},
    {360, u32, id::n_Bnoteosc2},
    {364, u32, id::n_Bnoteosc3},
    {368, u32, id::m_distoM},
    {376, f64, id::m_Dismamount},
    {384, u32, id::m_PWMmodsc},
    {392, f64, id::m_PWMmamount},
    {400, u32, id::m_FILT1modsc},
    {408, f64, id::m_Filt1mamount},
    {416, u32, id::m_FILT2modsc},
    {424, f64, id::m_Filt2mamount},
    {432, f64, id::m_F1lev},
    {440, f64, id::m_dVolume_dB},
    {448, u32, id::m_chordmode},
    {456, f64, id::m_F2lev},
    {464, i32, id::m_FilteDis},
    {472, f64, id::m_Filtersat},
    {480, i32, id::m_Chordmodestartnote},
    {484, i32, id::m_chordtone},
    {488, u32, id::m_OSC1Lmodsc},
    {492, u32, id::m_OSC2Lmodsc},
    {496, u32, id::m_OSC3Lmodsc},
    {504, f64, id::m_OS1Lmamount},
    {512, f64, id::m_OS2Lmamount},
    {520, f64, id::m_OS3Lmamount},
    {528, u32, id::m_PITmodsc},
    {532, u32, id::m_PITModsc2},
    {536, u32, id::m_PITModsc3},
    {544, f64, id::m_PITAmount1},
    {552, f64, id::m_PITAmount2},
    {560, f64, id::m_PitAmount3},
    {568, u32, id::m_OSC1FR},
    {572, u32, id::m_OSC2FR},
    {576, u32, id::m_OSC3FR},
    {584, f64, id::m_FM2RATIO},
    {592, f64, id::m_FM3RATIO},
    {600, u32, id::m_OSC2FMFLOW},
    {604, u32, id::m_OSC3FMFLOW},
    {608, f64, id::m_delay_sm},
    {616, f64, id::m_delayfeedback},
    {624, f64, id::m_wetlevel},
    {632, u32, id::m_delaymode},
    {640, f64, id::m_filterrange1},
    {648, f64, id::m_DELAYRATIO},
    {656, f64, id::m_foldback0},
    {664, f64, id::m_foldback1},
    {672, f64, id::m_foldback2},
    {680, u32, id::m_FOLD1MODSC},
    {684, u32, id::m_FOLD2MODSC},
    {688, u32, id::m_FOLD3MODSC},
    {696, f64, id::m_FOLD1MODAMOUNT},
    {704, f64, id::m_FOLD2MODAMOUNT},
    {712, f64, id::m_FOLD3MODAMOUNT},
};

constexpr std::size_t fieldBytes(FieldKind kind)
{
    return kind == f64 ? 8 : 4;
}

constexpr bool fieldsFitTheirRecord()
{
    for (const PresetField& field : kFields)
        if (field.offset < CPresetBank::kNameBytes ||
            field.offset + fieldBytes(field.kind) > CPresetBank::kRecordBytes)
            return false;
    return true;
}
static_assert(fieldsFitTheirRecord());

// The non-zero fields of a freshly initialised record. Every other field is 0, including the
// volume, so such a record is silent when loaded.
struct InitialValue
{
    int controlId;
    double value;
};

constexpr InitialValue kInitialValues[] = {
    {id::m_uOscWaveform, 2},  // SINEFOLD
    {id::m_uOscWaveform2, 3}, // TRI
    {id::m_uOscWaveform3, 4}, // SQUARE
    {id::m_Osc1lev, 0.75},
    {id::m_Osc2lev, 0.75},
    {id::m_Osc3lev, 0.75},
    {id::m_PWM1, 50},
    {id::m_dAttackTime_mSec, 100},
    {id::m_dDecayTime_mSec, 100},
    {id::m_dSustainLevel, 0.707},
    {id::m_dReleaseTime_mSec, 2000},
    {id::m_dAttackTime_mSecf, 100},
    {id::m_dDecayTime_mSecf, 100},
    {id::m_dSustainLevelf, 0.707},
    {id::m_dReleaseTime_mSecf, 2000},
    {id::m_dFcControl, 100},
    {id::m_dQControl, 1},
    {id::m_dFcControl2, 100},
    {id::m_dQControl2, 1},
    {id::m_Dismamount, 0.00001},
    {id::m_F1lev, 1},
    {id::m_F2lev, 1},
    {id::m_FilteDis, 1},
    {id::m_Filtersat, 1},
    {id::m_Chordmodestartnote, 3},
    {id::m_FM2RATIO, 1},
    {id::m_FM3RATIO, 1},
    {id::m_delay_sm, 250},
    {id::m_delayfeedback, 0.5},
    {id::m_filterrange1, 0.5},
    {id::m_foldback0, 0.5},
    {id::m_foldback1, 0.5},
    {id::m_foldback2, 0.5},
};

// The order in which the synth reports a loaded record to the host; the host and the editor
// see the values arrive in this order.
constexpr int kLoadReportIds[] = {
    id::m_uOscWaveform,
    id::m_uOscWaveform2,
    id::m_uOscWaveform3,
    id::m_Osc1lev,
    id::m_Osc2lev,
    id::m_Osc3lev,
    id::m_Osc1Oct,
    id::m_osc2sem,
    id::m_osc3sem,
    id::m_mThreshold,
    id::m_mThreshold2,
    id::m_mThreshold3,
    id::m_PWM1,
    id::m_cents2,
    id::m_cents3,
    id::m_dAttackTime_mSec,
    id::m_dDecayTime_mSec,
    id::m_dSustainLevel,
    id::m_dReleaseTime_mSec,
    id::m_FilterEnv1,
    id::m_dFcControl,
    id::m_dQControl,
    id::m_fFilterM1,
    id::m_SeriesParralell,
    id::m_FilterEnv2,
    id::m_dFcControl2,
    id::m_dQControl2,
    id::m_Moogtype,
    id::m_dAttackTime_mSecf,
    id::m_dDecayTime_mSecf,
    id::m_dSustainLevelf,
    id::m_dReleaseTime_mSecf,
    id::m_dLFO1Rate,
    id::m_uLFO1Waveform,
    id::m_dLFO1Amplitude,
    id::m_dLFO2Rate,
    id::m_uLFO2Waveform,
    id::m_dLFO2Amplitude,
    id::n_Cnoteosc2,
    id::n_CSnoteosc2,
    id::n_Dnoteosc2,
    id::n_DSnoteosc2,
    id::n_Enoteosc2,
    id::n_Fnoteosc2,
    id::n_FSnoteosc2,
    id::n_Gnoteosc2,
    id::n_GSnoteosc2,
    id::n_Anoteosc2,
    id::n_ASnoteosc2,
    id::n_Bnoteosc2,
    id::n_Cnoteosc3,
    id::n_CSnoteosc3,
    id::n_Dnoteosc3,
    id::n_DSnoteosc3,
    id::n_Enoteosc3,
    id::n_Fnoteosc3,
    id::n_FSnoteosc3,
    id::n_Gnoteosc3,
    id::n_GSnoteosc3,
    id::n_Anoteosc3,
    id::n_ASnoteosc3,
    id::n_Bnoteosc3,
    id::m_Chordmodestartnote,
    id::m_distoM,
    id::m_Dismamount,
    id::m_PWMmodsc,
    id::m_PWMmamount,
    id::m_FILT1modsc,
    id::m_Filt1mamount,
    id::m_FILT2modsc,
    id::m_Filt2mamount,
    id::m_F1lev,
    id::m_F2lev,
    id::m_dVolume_dB,
    id::m_chordmode,
    id::m_Filtersat,
    id::m_FilteDis,
    id::m_chordtone,
    id::m_OS1Lmamount,
    id::m_OS2Lmamount,
    id::m_OS3Lmamount,
    id::m_OSC1Lmodsc,
    id::m_OSC2Lmodsc,
    id::m_OSC3Lmodsc,
    id::m_OSC1FR,
    id::m_OSC2FR,
    id::m_OSC3FR,
    id::m_PITAmount1,
    id::m_PITAmount2,
    id::m_PitAmount3,
    id::m_PITmodsc,
    id::m_PITModsc2,
    id::m_PITModsc3,
    id::m_FM2RATIO,
    id::m_FM3RATIO,
    id::m_OSC2FMFLOW,
    id::m_OSC3FMFLOW,
    id::m_delay_sm,
    id::m_delayfeedback,
    id::m_wetlevel,
    id::m_delaymode,
    id::m_filterrange1,
    id::m_DELAYRATIO,
    id::m_foldback0,
    id::m_foldback1,
    id::m_foldback2,
    id::m_FOLD1MODSC,
    id::m_FOLD2MODSC,
    id::m_FOLD3MODSC,
    id::m_FOLD1MODAMOUNT,
    id::m_FOLD2MODAMOUNT,
    id::m_FOLD3MODAMOUNT,
};
static_assert(std::size(kLoadReportIds) == std::size(kFields));

constexpr int kLargestFieldId = []
{
    int largest = 0;
    for (const PresetField& field : kFields)
        largest = field.controlId > largest ? field.controlId : largest;
    return largest;
}();

// Field index by control id, -1 for a control the record does not hold: the load report
// looks up every stored control of a record.
constexpr std::array<int16_t, kLargestFieldId + 1> kFieldById = []
{
    std::array<int16_t, kLargestFieldId + 1> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        index[kFields[i].controlId] = static_cast<int16_t>(i);
    return index;
}();

const PresetField* findField(int controlId)
{
    if (controlId < 0 || controlId > kLargestFieldId || kFieldById[controlId] < 0)
        return nullptr;
    return &kFields[kFieldById[controlId]];
}

// The file is little-endian whatever the host machine is.
uint64_t readLittleEndian(const unsigned char* bytes, std::size_t count)
{
    uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

void writeLittleEndian(unsigned char* bytes, std::size_t count, uint64_t value)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Every kind holds a value a double represents exactly (uint32, int32, float, double).
double readField(const unsigned char* record, const PresetField& field)
{
    const unsigned char* bytes = record + field.offset;
    const uint64_t raw = readLittleEndian(bytes, fieldBytes(field.kind));
    switch (field.kind)
    {
    case u32:
        return static_cast<double>(static_cast<uint32_t>(raw));
    case i32:
        return static_cast<double>(std::bit_cast<int32_t>(static_cast<uint32_t>(raw)));
    case f32:
        return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(raw)));
    case f64:
        return std::bit_cast<double>(raw);
    }
    return 0.0;
}

// The value comes from a control of the field's own type (or a narrower one for f64), so each
// conversion here is exact.
void writeField(unsigned char* record, const PresetField& field, double value)
{
    unsigned char* bytes = record + field.offset;
    switch (field.kind)
    {
    case u32:
        writeLittleEndian(bytes, 4, static_cast<uint32_t>(value));
        break;
    case i32:
        writeLittleEndian(bytes, 4, std::bit_cast<uint32_t>(static_cast<int32_t>(value)));
        break;
    case f32:
        writeLittleEndian(bytes, 4, std::bit_cast<uint32_t>(static_cast<float>(value)));
        break;
    case f64:
        writeLittleEndian(bytes, 8, std::bit_cast<uint64_t>(value));
        break;
    }
}

// A field's value as a load sets its control: garbage never reaches the synth, so a NaN or
// infinity falls back to the default and anything else is limited to the control's range,
// then converted to the control's type (ints truncate toward zero, floats narrow).
double loadedValue(double stored, const QuorControlRow& row)
{
    double value = std::isfinite(stored) ? std::clamp(stored, static_cast<double>(row.minValue),
                                                      static_cast<double>(row.maxValue))
                                         : row.defaultValue;
    switch (row.type)
    {
    case dataInt:
        return std::trunc(value);
    case dataUInt:
        return std::trunc(std::max(value, 0.0));
    case dataFloat:
        return static_cast<double>(static_cast<float>(value));
    default:
        return value;
    }
}

std::atomic<void (*)()> g_fileOperationHook{nullptr};

void noteFileOperation()
{
    if (void (*hook)() = g_fileOperationHook.load(std::memory_order_acquire))
        hook();
}

// Holds the advisory lock on "<bank>.lock" while alive. The lock is on its own file because the
// bank itself is replaced by rename, which would leave a lock on the old inode behind. flock
// locks belong to an open file, so two instances in one process exclude each other as well.
// Without a lock file (a read-only folder) the work goes on unlocked: it cannot write anyway.
class BankFileLock
{
public:
    explicit BankFileLock(const std::string& bankPath)
    {
        if (bankPath.empty())
            return;
        noteFileOperation();
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(bankPath).parent_path(), ignored);
        m_fd =
            ::open((bankPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0)
            return;
        int locked = 0;
        while ((locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR)
        {
        }
        m_held = locked == 0;
    }
    ~BankFileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    BankFileLock(const BankFileLock&) = delete;
    BankFileLock& operator=(const BankFileLock&) = delete;

    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

enum class BankOpening
{
    opened,
    missing,  // nothing at the path: a bank may be created there
    unusable, // something is there that is not a bank we may read: leave it alone
};

// Opens the bank for reading, never blocking: only a regular file, or a link to a regular file
// of the user's own, is a bank. A FIFO or device in its place would hang the open or the read.
int openBankForReading(const std::string& path, BankOpening& how)
{
    how = BankOpening::unusable;
    if (path.empty())
        return -1;
    noteFileOperation();
    struct stat entry = {};
    if (::lstat(path.c_str(), &entry) != 0)
    {
        if (errno == ENOENT)
            how = BankOpening::missing;
        return -1;
    }
    if (S_ISLNK(entry.st_mode))
    {
        struct stat target = {};
        if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) ||
            target.st_uid != ::geteuid())
            return -1;
    }
    else if (!S_ISREG(entry.st_mode))
    {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            how = BankOpening::missing;
        return -1;
    }
    // What was opened may not be what was checked a moment before.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
    {
        ::close(fd);
        return -1;
    }
    how = BankOpening::opened;
    return fd;
}

// Reads up to count bytes, fewer at the end of the file; closes the file.
void readAndClose(int fd, unsigned char* bytes, std::size_t count)
{
    while (count > 0)
    {
        const ssize_t got = ::read(fd, bytes, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    ::close(fd);
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0)
    {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Temporary banks are named "<bank>.tmp.<boot id>.<PID namespace>.<PID>.<count>". The boot id
// and the namespace say which kernel and which set of PIDs the PID belongs to, so a later
// opening can tell for sure whether the writer still runs. Where they cannot be read (no /proc),
// and in the names older versions wrote, there is only "<bank>.tmp.<PID>.<count>".
constexpr char kTemporaryInfix[] = ".tmp.";
constexpr std::size_t kBootIdDigits = 32;

// The calling process's kernel boot and PID namespace as they appear in a temporary name;
// empty when unknown. Read at each use: a forked child may live in another namespace.
std::string processSpace()
{
#if defined(__linux__)
    char boot[64] = {};
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t got = ::read(fd, boot, sizeof boot - 1);
    ::close(fd);
    std::string digits;
    for (ssize_t i = 0; i < got && boot[i] != '\n'; ++i)
        if (boot[i] != '-')
            digits += boot[i];
    struct stat pidNamespace = {};
    if (digits.size() != kBootIdDigits ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) ||
        ::stat("/proc/self/ns/pid", &pidNamespace) != 0)
        return {};
    return digits + "." + std::to_string(pidNamespace.st_ino);
#else
    return {};
#endif
}

// Splits text at its dots.
std::vector<std::string_view> dotFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;)
    {
        const std::size_t dot = text.find('.', start);
        fields.push_back(text.substr(start, dot - start));
        if (dot == std::string_view::npos)
            return fields;
        start = dot + 1;
    }
}

// A number exactly as std::to_string writes it: digits only, no sign, no leading zero.
template <typename T>
bool parseCanonical(std::string_view text, T& value)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a process with this PID runs in this process's namespace. Anything but a clear "no
// such process" (another user's process, an error) counts as running.
bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Whether an entry of the bank's folder is a temporary bank whose writer is gone for good.
// `space` is this process's processSpace().
bool nameOfAStaleTemporaryBank(std::string_view entry, std::string_view bankName,
                               std::string_view space)
{
    const std::string prefix = std::string(bankName) + kTemporaryInfix;
    if (!entry.starts_with(prefix))
        return false;
    const std::vector<std::string_view> fields = dotFields(entry.substr(prefix.size()));
    if (fields.size() != 2 && fields.size() != 4)
        return false;
    // A PID of another boot or namespace means nothing here: its writer may well run.
    if (fields.size() == 4 &&
        (space.empty() || space != std::string(fields[0]) + "." + std::string(fields[1])))
        return false;
    pid_t pid = 0;
    unsigned count = 0;
    // PID 0 and negative ones would name process groups to kill().
    return parseCanonical(fields[fields.size() - 2], pid) && pid > 0 &&
           parseCanonical(fields.back(), count) && !processRuns(pid);
}

// Removes the temporary banks of processes that died in the middle of a save (a kill, a crash,
// a power cut). Called with the bank lock held, so no save of a live instance is under way;
// even so only regular files of this user, named exactly as a temporary bank of a writer that
// no longer runs, are removed, and links are never followed.
void removeStaleTemporaryBanks(const std::string& bankPath)
{
    namespace fs = std::filesystem;
    noteFileOperation();
    const fs::path path(bankPath);
    const std::string bankName = path.filename().string();
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR* entries = ::fdopendir(folderFd);
    if (entries == nullptr)
    {
        ::close(folderFd);
        return;
    }
    const std::string space = processSpace();
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(entries))
        if (nameOfAStaleTemporaryBank(entry->d_name, bankName, space))
            stale.emplace_back(entry->d_name);
    for (const std::string& name : stale)
    {
        struct stat info = {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(folderFd, name.c_str(), 0);
    }
    ::closedir(entries); // closes folderFd too
}

// Creates a new file next to the bank for its replacement. Created with mode 0644, so the
// umask takes its bits away and nothing (setuid, group or world write) comes from an old file.
int createTemporaryBank(const std::filesystem::path& folder, const std::string& name,
                        std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    const std::string space = processSpace();
    const std::string writer =
        name + kTemporaryInfix + (space.empty() ? "" : space + ".") + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        tempPath = (folder / (writer + "." + std::to_string(counter.fetch_add(1)))).string();
        const int fd =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

CPresetBank::CPresetBank() : m_bankFilePath(defaultBankFilePath()) {}

std::string CPresetBank::defaultBankFilePath()
{
#if defined(__APPLE__)
    // Machine-wide shared folder: every user and every instance shares one bank.
    return "/Users/Shared/banx.data";
#else
    namespace fs = std::filesystem;
    // Only an absolute data folder counts; a relative one is ignored, as the XDG rules say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path folder;
    if (dataHome != nullptr && fs::path(dataHome).is_absolute())
        folder = dataHome;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = fs::path(home) / ".local" / "share";
    else
        return {};
    return (folder / "Korvane" / "banx.data").string();
#endif
}

int CPresetBank::limitRecord(int record)
{
    return std::clamp(record, 0, kRecordCount - 1);
}

unsigned char* CPresetBank::recordBytes(int record)
{
    return m_presetRecords.data() + static_cast<std::size_t>(limitRecord(record)) * kRecordBytes;
}

const unsigned char* CPresetBank::recordBytes(int record) const
{
    return m_presetRecords.data() + static_cast<std::size_t>(limitRecord(record)) * kRecordBytes;
}

void CPresetBank::setFileOperationHook(void (*hook)())
{
    g_fileOperationHook.store(hook, std::memory_order_release);
}

void CPresetBank::readFile()
{
    if (!m_bankFileUsable)
        return;
    const BankFileLock lock(m_bankFilePath);
    readFileLocked();
    // Only the lock holder may judge another process's temporary file.
    if (lock.held() && m_bankFileUsable)
        removeStaleTemporaryBanks(m_bankFilePath);
}

void CPresetBank::readFileLocked()
{
    if (!m_bankFileUsable)
        return;
    BankOpening how = BankOpening::unusable;
    int fd = openBankForReading(m_bankFilePath, how);
    // Only a bank that does not exist is created: anything else at the path may be someone's
    // presets that this process cannot read, and stays as it is.
    if (fd < 0 && how == BankOpening::missing)
    {
        reinitialiseLocked();
        fd = openBankForReading(m_bankFilePath, how);
    }
    if (fd < 0)
    {
        fillInitialRecords();
        m_bankFileUsable = false;
        return;
    }
    // A short file replaces only the leading records; bytes past the bank are ignored.
    readAndClose(fd, m_presetRecords.data(), kBankFileBytes);
}

bool CPresetBank::saveRecord(int record, const unsigned char* values)
{
    const BankFileLock lock(m_bankFilePath);
    // The other records as the file holds them now; where it holds none, as memory does.
    BankOpening how = BankOpening::unusable;
    const int fd = openBankForReading(m_bankFilePath, how);
    if (fd >= 0)
        readAndClose(fd, m_presetRecords.data(), kBankFileBytes);
    else if (how != BankOpening::missing)
        return false; // replacing what cannot be read would lose the other records
    unsigned char* bytes = recordBytes(record);
    std::memcpy(bytes, values, kNameBytes);
    for (const PresetField& field : kFields)
        std::memcpy(bytes + field.offset, values + field.offset, fieldBytes(field.kind));
    return writeFile();
}

bool CPresetBank::writeFile()
{
    namespace fs = std::filesystem;
    if (m_bankFilePath.empty())
        return false;
    noteFileOperation();
    const fs::path bankPath(m_bankFilePath);
    fs::path folder = bankPath.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ignored;
    fs::create_directories(folder, ignored);

    // The new bank is complete on disk before it takes the old one's name, so a failure at any
    // step leaves the old bank as it was.
    std::string tempPath;
    const int fd = createTemporaryBank(folder, bankPath.filename().string(), tempPath);
    if (fd < 0)
        return false;

    bool written = writeAll(fd, m_presetRecords.data(), kBankFileBytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(tempPath.c_str(), m_bankFilePath.c_str()) != 0)
    {
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

void CPresetBank::reinitialise()
{
    const BankFileLock lock(m_bankFilePath);
    reinitialiseLocked();
}

void CPresetBank::reinitialiseLocked()
{
    fillInitialRecords();
    writeFile();
}

void CPresetBank::fillInitialRecords()
{
    m_presetRecords.fill(0);
    for (int k = 0; k < kRecordCount; ++k)
    {
        unsigned char* record = recordBytes(k);
        // The longest, "64 file error", leaves room for its NUL.
        const std::string initialName = std::to_string(k) + " file error";
        std::memcpy(record, initialName.c_str(), initialName.size() + 1);
        for (const InitialValue& initial : kInitialValues)
            if (const PresetField* field = findField(initial.controlId))
                writeField(record, *field, initial.value);
    }
}

void CPresetBank::storeControls(int record, const CQuorSynthControls& controls,
                                const char* nameText)
{
    writeRecord(recordBytes(record), controls, nameText);
}

void CPresetBank::recallControls(int record, CQuorSynthControls& controls) const
{
    readRecord(recordBytes(record), controls);
}

void CPresetBank::writeRecord(unsigned char* bytes, const CQuorSynthControls& controls,
                              const char* nameText)
{
    writeName(bytes, nameText);
    for (const PresetField& field : kFields)
        if (const QuorControlRow* row = findQuorControlById(field.controlId))
            writeField(bytes, field, readQuorControl(controls, *row));
}

void CPresetBank::writeName(unsigned char* bytes, const char* nameText)
{
    std::size_t nameLength = nameText != nullptr ? std::strlen(nameText) : 0;
    if (nameLength > kNameBytes)
    {
        nameLength = kNameBytes;
        // Never keep half of a UTF-8 character: back up to the start of the one that was cut.
        while (nameLength > 0 && (static_cast<unsigned char>(nameText[nameLength]) & 0xC0) == 0x80)
            --nameLength;
    }
    // The field is space-padded to its width and carries no terminating zero.
    std::memset(bytes, ' ', kNameBytes);
    if (nameLength > 0)
        std::memcpy(bytes, nameText, nameLength); // NOLINT(bugprone-not-null-terminated-result)
}

void CPresetBank::readRecord(const unsigned char* bytes, CQuorSynthControls& controls)
{
    for (const PresetField& field : kFields)
        if (const QuorControlRow* row = findQuorControlById(field.controlId))
            writeQuorControl(controls, *row, loadedValue(readField(bytes, field), *row));
}

void CPresetBank::copyRecordTo(int record, unsigned char* out) const
{
    std::memcpy(out, recordBytes(record), kRecordBytes);
}

std::string CPresetBank::name(int record) const
{
    const char* text = reinterpret_cast<const char*>(recordBytes(record));
    return std::string(text, ::strnlen(text, kNameBytes));
}

std::span<const int> CPresetBank::loadReportIds()
{
    return kLoadReportIds;
}

float CPresetBank::storedValue(int record, int controlId) const
{
    const PresetField* field = findField(controlId);
    const QuorControlRow* row = findQuorControlById(controlId);
    if (field == nullptr || row == nullptr)
        return 0.0f;
    return static_cast<float>(loadedValue(readField(recordBytes(record), *field), *row));
}
