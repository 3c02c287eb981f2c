// Runs the korvane-render program on the built bundle and checks the WAV files it writes.

#include "support/FileBytes.h"
#include "support/Measure.h"
#include "support/RunTool.h"
#include "tools/MidiBytes.h"
#include "tools/korvane-render/CPluginModule.h"
#include "tools/korvane-render/Performance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvane::test;
using namespace korvane::test::midi;
namespace fs = std::filesystem;

namespace
{

// Left empty, with a sample rate of 0, when the file could not be opened.
struct Wav
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<double> left, right;
};

// Splits the interleaved samples into pairs, which is right for stereo only; channels keeps the
// file's own count so that a test can check it.
Wav readWav(const fs::path& path)
{
    Wav w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return w;
    std::vector<double> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(f, frames.data(), info.frames);
    sf_close(f);
    w.sampleRate = info.samplerate;
    w.channels = info.channels;
    // The bound i + 1 keeps the read of the right sample inside the buffer should the count be
    // odd.
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2)
    {
        w.left.push_back(frames[i]);
        w.right.push_back(frames[i + 1]);
    }
    return w;
}

// The largest distance between samples at the same index. Vectors of different length give
// infinity, which fails any upper bound, while two empty ones give 0, so callers first assert that
// there is something to compare.
double maxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = a.size() == b.size() ? 0.0 : INFINITY;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// A run the tool must refuse, with what its message says.
struct RefusedRun
{
    const char* name;
    std::vector<std::string> args;
    // A part of the expected error text, looked for anywhere in what the tool prints to its error
    // stream.
    std::string message;
};

// A pure tone: one sine oscillator, the filter wide open.
const std::vector<std::string> kSineVoice = {
    "--set", "Osc Waveform=SINE", "--set", "Os2level=0",         "--set", "Os3level=0",
    "--set", "Filter Fc=200",     "--set", "filter range 1=0.99"};

class KorvaneRenderTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite, so the variable is in place before any test
    // starts the tool. The last argument of setenv replaces a value the user already has.
    static void SetUpTestSuite()
    {
        // The synth keeps its preset bank in the user's data folder: give it a scratch one.
        const fs::path data = fs::path(::testing::TempDir()) / "korvane-render-data";
        fs::create_directories(data);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }

    void SetUp() override
    {
        if (!KORVANE_BUNDLE_BUILT)
            GTEST_SKIP() << "this build makes no plug-in bundle";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the test, so two tests never write to the same folder. It is emptied first,
        // because several tests compare the complete list of names in it and a leftover of an
        // interrupted run would fail them.
        m_dir = fs::path(::testing::TempDir()) / ("korvane-render-" + std::string(test->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file(const std::string& name) const { return m_dir / name; }

    // Every name in the test's folder with what it holds (a link's target, a file's bytes).
    std::map<std::string, std::string> folderContents() const
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir))
        {
            // The link test comes first: a link is recorded by its target and not followed, which
            // also lets a dangling link be listed although there is nothing to read behind it.
            found[entry.path().filename().string()] =
                fs::is_symlink(entry.symlink_status())
                    ? "link to " + fs::read_symlink(entry.path()).string()
                    : readFileText(entry.path());
        }
        return found;
    }

    fs::path writeMidi(const std::string& name, const Bytes& bytes) const
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a tool run can read it. Tests also use this for files that are not MIDI,
        // such as a state file.
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return file(name);
    }

    ToolRun run(std::vector<std::string> args) const
    {
        // args is the function's own copy, so the program's name in front does not show up in the
        // caller's list.
        args.insert(args.begin(), KORVANE_RENDER_EXE);
        return runTool(args);
    }

    // Renders a file to a WAV with extra arguments; fails the test when the tool fails.
    Wav render(const fs::path& midi, const std::string& wav, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {midi.string(), "-o", file(wav).string()});
        const ToolRun r = run(args);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // After a failure the function goes on and returns whatever readWav finds, often an empty
        // Wav; tests that index into the samples assert the size first.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readWav(file(wav));
    }

    fs::path m_dir;
};

} // namespace

TEST_F(KorvaneRenderTest, HeldNoteHasItsLengthAndPitch)
{
    // A3 (220 Hz) held for two beats at 120 BPM: one second.
    const fs::path midi = writeMidi("a3.mid", heldNote(57, 960));
    // The second case uses a block size that does not divide the length: 66150 frames are 1787
    // blocks of 37 and 31 frames more.
    const struct
    {
        int sampleRate;
        int blockSize;
    } cases[] = {{48000, 512}, {44100, 37}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, blocks of " +
                     std::to_string(c.blockSize));
        std::vector<std::string> args = kSineVoice;
        args.insert(args.end(), {"--tail", "0.5", "--sample-rate", std::to_string(c.sampleRate),
                                 "--block-size", std::to_string(c.blockSize)});
        const Wav w = render(midi, "a3.wav", args);
        EXPECT_EQ(w.sampleRate, c.sampleRate);
        EXPECT_EQ(w.channels, 2);
        // One second of note and half a second of tail: 72000 frames at 48 kHz, 66150 at 44.1 kHz.
        // The file must not be rounded up to whole blocks.
        EXPECT_EQ(w.left.size(), static_cast<std::size_t>(std::ceil(1.5 * c.sampleRate)));

        // Measure the held part, after the attack and before the release.
        const auto from = static_cast<std::size_t>(0.3 * c.sampleRate);
        std::vector<double> held(w.left.begin() + static_cast<long>(from),
                                 w.left.begin() + static_cast<long>(c.sampleRate * 0.95));
        // Level comes before pitch, since silence has no zero crossings to measure. The pitch may
        // then be off by 0.3 percent, 0.66 Hz at 220 Hz.
        EXPECT_GT(toDb(rms(held)), -30.0) << "the note is silent";
        EXPECT_NEAR(zeroCrossingHz(held, c.sampleRate), 220.0, 220.0 * 0.003);
    }
}

TEST_F(KorvaneRenderTest, BlockSizeDoesNotMoveOrChangeTheSound)
{
    // The note starts and ends off any block boundary (tick 37 is 1850 frames at 48 kHz).
    const Bytes bytes =
        cat({header(0, 1, 480), track(cat({noteOn(37, 62, 100), noteOff(700, 62)}))});
    // Frame 1850 is 314 frames into a block of 512 and 2 frames into a block of 7, so a note moved
    // to a block's start would shift by a different amount in each render and the comparison would
    // fail.
    const fs::path midi = writeMidi("d.mid", bytes);
    std::vector<std::string> args = kSineVoice;
    // The list ends with the option's name on purpose; withBlock adds the value.
    args.insert(args.end(), {"--tail", "0.3", "--block-size"});

    // Each call extends a fresh copy of args, so the second render does not inherit the first
    // one's block size.
    auto withBlock = [&](const char* size, const char* name)
    {
        auto a = args;
        a.push_back(size);
        return render(midi, name, a);
    };
    const Wav big = withBlock("512", "big.wav");
    const Wav small = withBlock("7", "small.wav");
    // Two empty renders would pass the comparisons, and the slices further down need 4000 samples.
    ASSERT_FALSE(big.left.empty());
    EXPECT_EQ(small.left.size(), big.left.size());
    EXPECT_LT(maxDifference(small.left, big.left), 1e-6);
    EXPECT_LT(maxDifference(small.right, big.right), 1e-6);
    // Nothing sounds before the note's frame.
    EXPECT_EQ(peak(std::vector<double>(big.left.begin(), big.left.begin() + 1850)), 0.0);
    // The other half of the check: a silent render would satisfy the line above, so the note has
    // to be heard from its own frame on.
    EXPECT_GT(peak(std::vector<double>(big.left.begin() + 1850, big.left.begin() + 4000)), 0.0);
}

TEST_F(KorvaneRenderTest, PitchBendFromTheFileReachesThePlugIn)
{
    // Full bend up before the note: the synth bends by one semitone.
    const Bytes bytes =
        cat({header(0, 1, 480),
             track(cat({{0x00, 0xE0, 0x7F, 0x7F}, noteOn(0, 57, 100), noteOff(960, 57)}))});
    const fs::path midi = writeMidi("bend.mid", bytes);
    std::vector<std::string> args = kSineVoice;
    args.insert(args.end(), {"--tail", "0"});
    const Wav w = render(midi, "bend.wav", args);
    // Guards the fixed slice that follows, which runs from 0.3 s to 0.95 s at 48 kHz.
    ASSERT_GE(w.left.size(), 48000u);
    std::vector<double> held(w.left.begin() + 14400, w.left.begin() + 45600);
    // One semitone above 220 Hz is 233.1 Hz. With a tolerance of 1 Hz neither an unbent note nor a
    // bend of two semitones passes.
    EXPECT_NEAR(zeroCrossingHz(held, 48000), 220.0 * std::pow(2.0, 1.0 / 12.0), 1.0);
}

TEST_F(KorvaneRenderTest, AControllerFarBeyondTheEndNeverPlays)
{
    // A one-second note, then the slowest tempo (16.8 s a tick at one tick a quarter) and
    // 6000 of the longest gaps: a full bend up about 8e5 years on, where the frame number at
    // 384 kHz passes what 64 bits hold. It must stay there, not wrap round to the start.
    Bytes events = cat({noteOn(0, 57, 100), noteOff(2, 57), tempo(0, 0xFFFFFF)});
    // Each gap is 268435455 ticks of 16.8 s, about 4.5e9 s. All 6000 make 2.7e13 s, which at 384
    // kHz is 1.04e19 frames, past the signed 64-bit limit of 9.2e18. The events between the gaps
    // are there only to carry the delta times.
    for (int i = 0; i < 6000; ++i)
        events = cat({events, vlq(0x0FFFFFFF), {0xFF, 0x01, 0x00}});
    events = cat({events, {0x00, 0xE0, 0x7F, 0x7F}});
    const fs::path midi = writeMidi("far.mid", cat({header(0, 1, 1), track(events)}));
    std::vector<std::string> args = kSineVoice;
    args.insert(args.end(), {"--tail", "0", "--sample-rate", "384000"});
    const Wav w = render(midi, "far.wav", args);
    // The length follows the note and not the last event: two ticks at the default 120 BPM are one
    // second. Without that rule the render would try to reach the bend.
    ASSERT_EQ(w.left.size(), 384000u);
    std::vector<double> held(w.left.begin() + 115200, w.left.begin() + 364800);
    // Taken from 0.3 s to 0.95 s of the note. A bend that wrapped round to the start would raise
    // this to about 233 Hz.
    EXPECT_NEAR(zeroCrossingHz(held, 384000), 220.0, 1.0);
}

TEST_F(KorvaneRenderTest, DemoPhraseRendersWithASummary)
{
    // With no MIDI file among the arguments the tool plays its demo phrase.
    const ToolRun r = run({"-o", file("demo.wav").string(), "--tail", "1", "--format", "pcm24"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Wav w = readWav(file("demo.wav"));
    // The expected length comes from the same demoPhrase function, plus the second of tail asked
    // for, so the test still holds when the phrase is changed.
    const double seconds = korvane::render::demoPhrase(120.0).endSeconds + 1.0;
    EXPECT_EQ(w.left.size(), static_cast<std::size_t>(std::ceil(seconds * 48000)));
    EXPECT_GT(toDb(rms(w.left)), -40.0);
    EXPECT_GT(toDb(rms(w.right)), -40.0);
    // The summary is checked in pieces, leaving out the measured values between them, which depend
    // on the sound.
    EXPECT_NE(r.out.find("demo.wav: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s at 48000 Hz, peak "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dBFS, RMS "), std::string::npos) << r.out;
}

TEST_F(KorvaneRenderTest, SavedStateRestoresTheSound)
{
    const fs::path midi = writeMidi("a3.mid", heldNote(57, 480));
    const fs::path first = file("first.state"), second = file("second.state");
    std::vector<std::string> args = kSineVoice;
    args.insert(args.end(), {"--tail", "0.2", "--save-state", first.string()});
    const Wav patched = render(midi, "patched.wav", args);
    // No --set here: whatever makes this render match the patched one can only come from the state
    // file. It saves its own state as well, for the byte comparison below.
    const Wav restored =
        render(midi, "restored.wav",
               {"--tail", "0.2", "--load-state", first.string(), "--save-state", second.string()});
    // The control: with neither patch nor state the sound must differ, or the match above would
    // prove nothing.
    const Wav plain = render(midi, "plain.wav", {"--tail", "0.2"});

    EXPECT_FALSE(readFileText(first).empty());
    EXPECT_EQ(readFileText(first), readFileText(second))
        << "the restored state did not save back the same";
    ASSERT_FALSE(patched.left.empty());
    // Equal bytes alone would not show that the state reaches the sound, so the audio is compared
    // too.
    EXPECT_LT(maxDifference(restored.left, patched.left), 1e-6);
    EXPECT_GT(maxDifference(plain.left, patched.left), 0.01) << "the state changed nothing";

    // The controller reads the same state: the parameters show the restored values.
    const ToolRun listed = run({"--load-state", first.string(), "--list-parameters"});
    EXPECT_NE(listed.out.find("\"Osc Waveform\""), std::string::npos) << listed.err;
    // The title and the 40 characters counted from its opening quote are enough to take in the
    // current value.
    const auto line = listed.out.substr(listed.out.find("\"Osc Waveform\""), 40);
    EXPECT_NE(line.find("SINE"), std::string::npos) << line;
}

TEST_F(KorvaneRenderTest, ListsParametersByTitle)
{
    const ToolRun r = run({"--list-parameters"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One line per parameter: id, title, current value, range or entry count.
    const auto line = [&](const std::string& title)
    {
        // Searching with the quotes finds the exact title and not a longer one that begins the
        // same way.
        const auto at = r.out.find("\"" + title + "\"");
        // A missing title gives an empty string, so the test fails with the tool's output shown;
        // substr from npos would throw instead. On a last line without a newline the length is too
        // large and substr stops at the end.
        return at == std::string::npos ? std::string()
                                       : r.out.substr(at, r.out.find('\n', at) - at);
    };
    EXPECT_NE(line("Filter Fc").find("100.000  (0 to 200)"), std::string::npos) << r.out;
    EXPECT_NE(line("Osc Waveform").find("SAW1  (10 entries)"), std::string::npos) << r.out;
}

TEST_F(KorvaneRenderTest, BadInputFailsWithAClearMessageAndNoOutput)
{
    // The arguments that are not under test use this good file, so that each run can fail only for
    // the reason its case names.
    const fs::path good = writeMidi("good.mid", heldNote(57, 480));
    const fs::path bad = writeMidi("bad.mid", {'M', 'T', 'h',  'd', 0,   0,   0,   6, 0, 0,    0,
                                               1,   1,   0xE0, 'M', 'T', 'r', 'k', 0, 0, 0x10, 0});
    const fs::path shortState = writeMidi("short.state", {1, 0, 0, 0, 0, 0, 0, 0, 3, 0});
    const std::string out = file("out.wav").string();
    // Texts such as inf and nan are refused as not finite and quoted as typed, the leading blank
    // included. 1e400 is an ordinary number too large for a double and gets the range message
    // instead, like 300.
    const RefusedRun cases[] = {
        {"malformed MIDI file",
         {bad.string(), "-o", out},
         "bad MIDI file '" + bad.string() + "': chunk 'MTrk'"},
        {"missing MIDI file", {file("none.mid").string(), "-o", out}, "does not exist"},
        {"unknown title",
         {good.string(), "-o", out, "--set", "Filtr Fc=60"},
         "unknown parameter title 'Filtr Fc'; did you mean 'Filter Fc'"},
        {"value out of range",
         {good.string(), "-o", out, "--set", "Filter Fc=300"},
         "value 300 is outside the range of 'Filter Fc', 0 to 200"},
        {"unknown list entry",
         {good.string(), "-o", out, "--set", "Osc Waveform=SINUS"},
         "'SINUS' is not an entry of 'Osc Waveform': SAW1, TRIFOLD"},
        {"missing bundle",
         {good.string(), "-o", out, "--plugin", file("Nope.vst3").string()},
         "plug-in not found"},
        {"short state file",
         {good.string(), "-o", out, "--load-state", shortState.string()},
         "is not a complete Korvane state"},
        {"unwritable output",
         {good.string(), "-o", file("no/such/folder.wav").string()},
         "cannot write"},
        {"bad option", {"--tempo", "-5"}, "--tempo needs a BPM value"},
        {"infinite value",
         {good.string(), "-o", out, "--set", "Filter Fc=inf"},
         "'Filter Fc' needs a finite number from 0 to 200, not 'inf'"},
        {"negative infinite value",
         {good.string(), "-o", out, "--set", "Filter Fc=-Infinity"},
         "'Filter Fc' needs a finite number from 0 to 200, not '-Infinity'"},
        {"infinite value after a blank",
         {good.string(), "-o", out, "--set", "Filter Fc= inf"},
         "'Filter Fc' needs a finite number from 0 to 200, not ' inf'"},
        {"not a number",
         {good.string(), "-o", out, "--set", "Filter Fc=nan"},
         "'Filter Fc' needs a finite number from 0 to 200, not 'nan'"},
        {"value that overflows",
         {good.string(), "-o", out, "--set", "Filter Fc=1e400"},
         "value 1e400 is outside the range of 'Filter Fc', 0 to 200"},
        {"value with units out of range",
         {good.string(), "-o", out, "--set", "Filter Fc=300 Hz"},
         "value 300 Hz is outside the range of 'Filter Fc', 0 to 200"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_NE(r.exitCode, 0);
        // 128 plus the signal's number, 139 here, stands for a crash: a non-zero code alone would
        // let one pass as a refusal.
        EXPECT_NE(r.exitCode, 128 + SIGSEGV);
        // rfind from position 0 can match only at the very start, so this checks what the message
        // begins with.
        EXPECT_EQ(r.err.rfind("korvane-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cases share one output name and run in turn, so a file left by one would also fail
        // those after it.
        EXPECT_FALSE(fs::exists(out)) << "a failed render left its output";
    }
}

TEST_F(KorvaneRenderTest, NumbersThatAreNotTooLargeStillWork)
{
    // A value with its units, and one too small for a double, which reads as 0.
    const fs::path midi = writeMidi("a3.mid", heldNote(57, 240));
    // 1e-400 lies below the smallest double and becomes 0, which is within range. It is the
    // counterpart of 1e400, which has to be refused.
    const ToolRun r = run({midi.string(), "-o", file("out.wav").string(), "--tail", "0", "--set",
                           "Filter Fc=60 Hz", "--set", "Os2level=1e-400"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(KorvaneRenderTest, AFailedRunLeavesAnExistingOutputAsItWas)
{
    const fs::path midi = writeMidi("song.mid", heldNote(57, 480));
    // Read before any run, because one case names the MIDI file as its own output and must leave
    // these bytes alone.
    const std::string midiBytes = readFileText(midi);
    const fs::path existing = file("existing.wav");
    const std::string earlier = "an earlier render";
    std::ofstream(existing) << earlier;
    // Its folder does not exist, so the render itself succeeds and only saving the state fails.
    // The new audio must therefore not replace the old file until the state has been written.
    const std::string state = file("no/such/folder/song.state").string();
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        // The file that must survive the run, and below it the bytes it must still hold.
        fs::path kept;
        std::string keptBytes;
    } cases[] = {
        {"misspelt title",
         {midi.string(), "-o", existing.string(), "--set", "Fliter Fc=60"},
         "unknown parameter title 'Fliter Fc'",
         existing,
         earlier},
        {"value out of range",
         {midi.string(), "-o", existing.string(), "--set", "Filter Fc=999"},
         "value 999 is outside the range of 'Filter Fc'",
         existing,
         earlier},
        {"the demo phrase, a value that is not a number",
         {"-o", existing.string(), "--set", "Filter Fc=inf"},
         "needs a finite number",
         existing,
         earlier},
        {"the MIDI file as its own output, refused before a value out of range",
         {midi.string(), "-o", midi.string(), "--set", "Filter Fc=999"},
         "is the same file as the MIDI file",
         midi,
         midiBytes},
        {"the state cannot be saved after rendering",
         {midi.string(), "-o", existing.string(), "--tail", "0", "--save-state", state},
         "cannot write state file",
         existing,
         earlier},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // ASSERT, since reading the bytes of a file that is gone would only add a second, less
        // clear failure.
        ASSERT_TRUE(fs::is_regular_file(c.kept)) << "a failed render removed " << c.kept;
        EXPECT_EQ(readFileText(c.kept), c.keptBytes) << "a failed render changed " << c.kept;
        // Nothing else is left behind: no temporary file beside the output.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        // The two files the test itself made. The folder is shared by all the cases, so what one
        // leaves behind also shows in the next.
        EXPECT_EQ(names, (std::vector<std::string>{"existing.wav", "song.mid"}));
    }

    // A run that succeeds replaces the file.
    const ToolRun r = run({midi.string(), "-o", existing.string(), "--tail", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One beat at 120 BPM with no tail is half a second, 24000 frames at the default 48 kHz. It
    // also shows that the old file was no obstacle in itself.
    EXPECT_EQ(readWav(existing).left.size(), 24000u);
}

TEST_F(KorvaneRenderTest, OutputsThatAreNotFilesAreWrittenInPlaceAndNeverRemoved)
{
    const fs::path midi = writeMidi("a3.mid", heldNote(57, 240));
    // A link to /dev/null stands in for /dev/null itself, which a broken test run as root
    // would remove.
    const fs::path null = file("null.wav");
    // TearDown removes the link and not the device, as remove_all does not follow links.
    fs::create_symlink("/dev/null", null);
    // Called after a failing run and after a successful one, since discarding an output and
    // completing it are separate chances to remove or replace it. It checks the link, its target
    // and the device behind it.
    auto nullIsIntact = [&]
    {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(null)));
        EXPECT_EQ(fs::read_symlink(null), fs::path("/dev/null"));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    };

    ToolRun r = run({midi.string(), "-o", null.string(), "--set", "Filter Fc=999"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("value 999 is outside the range"), std::string::npos) << r.err;
    nullIsIntact();

    r = run({midi.string(), "-o", null.string(), "--tail", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    nullIsIntact();

    // A FIFO, with a reader so that opening it for writing does not wait.
    const fs::path fifo = file("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // O_NONBLOCK lets this open return at once although nobody writes yet. The descriptor stays
    // open until the last run is over; without a reader the tool's own open for writing would wait
    // for one.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    r = run({midi.string(), "-o", fifo.string(), "--set", "Fliter Fc=60"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("unknown parameter title 'Fliter Fc'"), std::string::npos) << r.err;
    // The refused run must leave the FIFO itself in place, neither deleted nor swapped for a
    // regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
    // A WAV file needs its header rewritten at the end, which a pipe cannot take.
    r = run({midi.string(), "-o", fifo.string(), "--tail", "0"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("cannot write '" + fifo.string() + "'"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_fifo(fifo));
    close(reader);
}

TEST_F(KorvaneRenderTest, RefusesAnOutputThatIsAFileItReadsOrTheOtherOutput)
{
    // A real state and a real module, so that only the refusal can stop a run that reads them;
    // the module is a copy, so that a run writing over it cannot break the build's bundle.
    const std::string midi = writeMidi("song.mid", heldNote(57, 240)).string();
    const std::string state = file("patch.state").string();
    // Makes the real state file. Its bytes are kept in memory, because layOut empties the folder
    // before each case and writes them back.
    const ToolRun saved =
        run({midi, "-o", file("first.wav").string(), "--tail", "0", "--save-state", state});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string stateBytes = readFileText(state);
    const std::string module = file("copy.so").string();
    const std::string out = file("out.wav").string(), fresh = file("new.wav").string();
    // Each case starts from the same folder, so that one that writes cannot spoil the next.
    const auto layOut = [&]
    {
        for (const auto& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
        // song.mid has to exist before the hard link is made to it. The symbolic links only store
        // a name: link.wav leads to song.mid, while new.state is not created, which leaves
        // dangling.wav without a target.
        writeMidi("song.mid", heldNote(57, 240));
        std::ofstream(state, std::ios::binary) << stateBytes;
        fs::copy_file(korvane::render::CPluginModule::binaryPathFor(KORVANE_BUNDLE_DIR), module);
        std::ofstream(out) << "an earlier render";
        fs::create_symlink("song.mid", file("link.wav"));
        fs::create_hard_link(midi, file("hard.wav"));
        fs::create_symlink("new.state", file("dangling.wav"));
        return folderContents();
    };

    // Openings shared by the longer messages, which tell the user which of the two options names
    // the clashing file.
    const std::string audio = "the output (--output) '", toSave = "the state file to save";
    // The cases reach one file in different ways: the same name, another spelling of it, a
    // symbolic link or a hard link. In some the file does not exist yet, so comparing existing
    // files cannot be enough and the path, with its links followed, has to decide.
    const RefusedRun cases[] = {
        {"the MIDI file's own name",
         {midi, "-o", midi},
         audio + midi + "' is the same file as the MIDI file '" + midi + "'"},
        {"the MIDI file's name through ./",
         {midi, "-o", (m_dir / "." / "song.mid").string()},
         "is the same file as the MIDI file"},
        {"a symbolic link to the MIDI file",
         {midi, "-o", file("link.wav").string()},
         audio + file("link.wav").string() + "' is the same file as the MIDI file"},
        {"a hard link to the MIDI file",
         {midi, "-o", file("hard.wav").string()},
         "is the same file as the MIDI file"},
        {"the state saved over the MIDI file",
         {midi, "-o", fresh, "--save-state", midi},
         toSave + " (--save-state) '" + midi + "' is the same file as the MIDI file"},
        {"the state and the audio to one existing file",
         {midi, "-o", out, "--save-state", out},
         "is the same file as the output (--output) '" + out + "'"},
        {"the state and the audio to one new name",
         {midi, "-o", fresh, "--save-state", fresh},
         "is the same file as the output (--output)"},
        {"the audio through a dangling link to the state's new name",
         {midi, "-o", file("dangling.wav").string(), "--save-state", file("new.state").string()},
         "is the same file as the output (--output) '" + file("dangling.wav").string() + "'"},
        {"the state saved over the state loaded",
         {midi, "-o", fresh, "--load-state", state, "--save-state", state},
         "is the same file as the state file to load (--load-state) '" + state + "'"},
        {"the audio over the state loaded",
         {midi, "-o", state, "--load-state", state},
         "is the same file as the state file to load"},
        {"the audio over the plug-in's module",
         {midi, "--plugin", module, "-o", module},
         "is the same file as the plug-in module '" + module + "'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = layOut();
        const ToolRun r = run(c.args);
        EXPECT_NE(r.exitCode, 0);
        // A code of 128 or more means death by a signal, which must not count as a refusal.
        EXPECT_LT(r.exitCode, 128) << "killed by a signal";
        EXPECT_EQ(r.err.rfind("korvane-render: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; nothing was written"), std::string::npos) << r.err;
        // Compared inside EXPECT_TRUE so that a mismatch prints this message and not both maps,
        // which hold all the bytes of the copied module.
        EXPECT_TRUE(folderContents() == before) << "a refused run changed, added or removed a file";
    }
}

TEST_F(KorvaneRenderTest, A24BitRenderBeyondFullScaleSaysHowMuchWasClipped)
{
    const fs::path midi = writeMidi("a3.mid", heldNote(57, 480));
    // Full volume into a resonant filter low down peaks well above full scale.
    const std::vector<std::string> loud = {"--set",      "Volume=1", "--set",
                                           "Filter Q=9", "--set",    "Filter Fc=10"};
    // Renders the same note each time, so the runs differ only in format and patch and their
    // samples can be compared.
    auto renderTo =
        [&](const std::string& name, const char* format, const std::vector<std::string>& patch)
    {
        std::vector<std::string> args = {midi.string(), "-o",  file(name).string(), "--tail", "0.5",
                                         "--format",    format};
        args.insert(args.end(), patch.begin(), patch.end());
        ToolRun r = run(args); // not const: returned by moving
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        return r;
    };

    // The float file keeps every over: count them there.
    const ToolRun floatRun = renderTo("loud-float.wav", "float", loud);
    const Wav unclipped = readWav(file("loud-float.wav"));
    // Counts samples of both channels, not frames, and only those strictly beyond 1, since full
    // scale itself fits. The tool's warning must arrive at the same number.
    long long overs = 0;
    for (const auto* channel : {&unclipped.left, &unclipped.right})
        overs += std::count_if(channel->begin(), channel->end(),
                               [](double x) { return std::fabs(x) > 1.0; });
    // Without overs the rest would test nothing, so a change in the synth's level shows up here
    // first.
    ASSERT_GT(overs, 0) << "the patch no longer goes beyond full scale";
    const double top = std::max(peak(unclipped.left), peak(unclipped.right));
    char peakText[32];
    // The plus sign is literal: top is above 1 at this point, so its level in dB is not negative.
    std::snprintf(peakText, sizeof peakText, "+%.1f dBFS", toDb(top));
    EXPECT_EQ(floatRun.err.find("clipped"), std::string::npos) << floatRun.err;

    const ToolRun pcmRun = renderTo("loud-pcm24.wav", "pcm24", loud);
    // Ties the two runs together: the count and the peak measured in the float file must appear in
    // the 24-bit run's warning, so that peak is the one before clipping.
    EXPECT_NE(pcmRun.err.find("korvane-render: warning: " + std::to_string(overs) +
                              " samples of '" + file("loud-pcm24.wav").string() +
                              "' were clipped at full scale (the render peaks at " + peakText +
                              ")"),
              std::string::npos)
        << pcmRun.err;
    // Still written in full, the overs saturated.
    const Wav clipped = readWav(file("loud-pcm24.wav"));
    EXPECT_EQ(clipped.left.size(), unclipped.left.size());
    // Together the two bounds show saturation: the peak lies at full scale and not beyond, and the
    // render was not turned down to fit.
    EXPECT_LE(std::max(peak(clipped.left), peak(clipped.right)), 1.0);
    EXPECT_GT(std::max(peak(clipped.left), peak(clipped.right)), 0.999);

    // A 24-bit render within full scale says nothing.
    const ToolRun quiet = renderTo("quiet-pcm24.wav", "pcm24", {});
    EXPECT_EQ(quiet.err.find("clipped"), std::string::npos) << quiet.err;
}
