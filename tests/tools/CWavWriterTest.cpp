/*
 * Checks CWavWriter from outside: the tests write short stereo signals, call finish() and read the
 * file back with libsndfile, or drop the writer without finish() and look at what is left on disk.
 * readWav turns a file into interleaved samples for the comparisons, and ScratchFolder gives the
 * tests that inspect a directory one of their own. The choice between WAV and RF64 is tested
 * mostly through containerFor, which needs only a frame count, so no huge file is written.
 */
#include "tools/korvane-render/CWavWriter.h"
#include "support/FileBytes.h"
#include "tools/korvane-render/RenderError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <vector>

using namespace korvane::render;

namespace
{

struct WavContents
{
    SF_INFO info{};
    std::vector<float> samples; // interleaved

    // A frame's sample of one channel; past the end it throws instead of reading beyond.
    float left(std::size_t frame) const { return samples.at(2 * frame); }
    float right(std::size_t frame) const { return samples.at(2 * frame + 1); }
};

// A file that does not open comes back with no samples, so a size check fails and left() or
// right() throws; neither passes for silence.
WavContents readWav(const std::string& path)
{
    WavContents w;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
    if (f == nullptr)
        return w;
    // libsndfile counts frames here, not samples: 3000 stereo frames need room for 6000 floats.
    w.samples.resize(static_cast<std::size_t>(w.info.frames * w.info.channels));
    sf_readf_float(f, w.samples.data(), w.info.frames);
    sf_close(f);
    return w;
}

} // namespace

TEST(CWavWriterTest, WritesStereoFramesInEitherFormat)
{
    // More frames than the writer's interleaving chunk, with values beyond full scale.
    constexpr int kFrames = 3000;
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i)
    {
        left[i] = 0.5f * std::sin(0.01f * i);
        // The one sample beyond full scale sits at frame 100, inside the first write call. The
        // constant elsewhere makes a swap of the two channels show at frame 777.
        right[i] = i == 100 ? 1.5f : -0.25f;
    }
    // Float must come back exactly. For 24 bits the tolerance is two steps of 1/2^23, about
    // 2.4e-7, which leaves room for rounding.
    const struct
    {
        SampleFormat format;
        int subtype;
        double tolerance;
    } cases[] = {{SampleFormat::Float32, SF_FORMAT_FLOAT, 0.0},
                 {SampleFormat::Pcm24, SF_FORMAT_PCM_24, 1.0 / (1 << 22)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.subtype == SF_FORMAT_FLOAT ? "float" : "pcm24");
        const std::string path = ::testing::TempDir() + "writer.wav";
        CWavWriter writer(path, 44100, c.format);
        writer.write(left.data(), right.data(), 1000);
        // The second call carries on at frame 1000, so the file is right only if the writer
        // appends and framesWritten adds up both calls.
        writer.write(left.data() + 1000, right.data() + 1000, kFrames - 1000);
        writer.finish();
        EXPECT_EQ(writer.framesWritten(), kFrames);

        const WavContents w = readWav(path);
        EXPECT_EQ(w.info.frames, kFrames);
        EXPECT_EQ(w.info.channels, 2);
        EXPECT_EQ(w.info.samplerate, 44100);
        EXPECT_EQ(w.info.format, SF_FORMAT_WAV | c.subtype);
        ASSERT_EQ(w.samples.size(), 2u * kFrames);
        EXPECT_NEAR(w.left(777), left[777], c.tolerance);
        EXPECT_NEAR(w.right(777), right[777], c.tolerance);
        // An integer file saturates an over instead of wrapping to the other sign.
        EXPECT_GT(w.right(100), 0.99f);
        std::filesystem::remove(path);
    }
}

TEST(CWavWriterTest, CountsTheSamplesA24BitFileClips)
{
    // Full scale itself fits; a sample beyond it either way saturates. Non-finite samples are
    // the render's own fault, reported apart.
    const float over = std::nextafter(1.0f, 2.0f);
    const float left[] = {1.0f, -1.0f, over, -1.5f, 0.5f, INFINITY};
    const float right[] = {0.0f, 3.0f, -over, NAN, 0.999f, 0.0f};
    // Each call holds four finite samples beyond full scale: over and -1.5 on the left, 3.0 and
    // -over on the right. Two calls make 8; the infinity and the NaN are not among them. Float
    // stores values beyond 1 as they are, so nothing is clipped there.
    const struct
    {
        SampleFormat format;
        std::int64_t clipped;
    } cases[] = {{SampleFormat::Float32, 0}, {SampleFormat::Pcm24, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format == SampleFormat::Float32 ? "float" : "pcm24");
        const std::string path = ::testing::TempDir() + "clipped.wav";
        CWavWriter writer(path, 48000, c.format);
        // Counted over every call, not per call.
        writer.write(left, right, 6);
        writer.write(left, right, 6);
        writer.finish();
        EXPECT_EQ(writer.clippedSamples(), c.clipped);
        std::filesystem::remove(path);
    }
}

TEST(CWavWriterTest, RefusesAnUnwritablePathOrAFolder)
{
    EXPECT_THROW(CWavWriter("/nonexistent-folder/out.wav", 48000, SampleFormat::Float32),
                 RenderError);
    try
    {
        // The constructor itself must throw, before any sample is written; reaching the next line
        // is the failure.
        CWavWriter writer(::testing::TempDir(), 48000, SampleFormat::Float32);
        ADD_FAILURE() << "wrote to a folder";
    }
    catch (const RenderError& e)
    {
        EXPECT_NE(std::string(e.what()).find("it is a folder"), std::string::npos) << e.what();
    }
}

namespace
{

namespace fs = std::filesystem;

// A scratch folder of the test's own, removed at the end.
class ScratchFolder
{
public:
    // The name comes from the running test, so tests do not share a folder, but two of these
    // objects in one test would. Emptying it first removes what an interrupted run left, which
    // would upset the checks on names().
    ScratchFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::path(::testing::TempDir()) / ("wav-writer-" + std::string(test->name()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    // remove_all deletes a symbolic link and not what it points to, so a link to a device can lie
    // in the folder. Writers declared after the folder are destroyed before it.
    ~ScratchFolder() { fs::remove_all(m_path); }
    fs::path operator/(const std::string& name) const { return m_path / name; }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_path))
            found.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets the tests compare with a literal
        // list.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    fs::path m_path;
};

} // namespace

TEST(CWavWriterTest, AnUnfinishedFileLeavesNothingAndAnExistingFileAsItWas)
{
    const ScratchFolder folder;
    const fs::path fresh = folder / "fresh.wav", existing = folder / "existing.wav";
    std::ofstream(existing) << "an earlier render";
    const float x[4] = {};
    for (const fs::path& path : {fresh, existing})
    {
        // The writer goes out of scope at the end of each pass without finish(), as it would when
        // a render throws. Its destructor then has to discard what was written.
        CWavWriter writer(path.string(), 48000, SampleFormat::Float32);
        writer.write(x, x, 4);
    }
    EXPECT_FALSE(fs::exists(fresh)) << "a render that failed left a partial file";
    EXPECT_EQ(korvane::test::readFileText(existing), "an earlier render")
        << "a render that failed changed the file";
    // The full list of names also catches a temporary file under a name the test does not know.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"existing.wav"})
        << "a temporary file was left behind";
}

TEST(CWavWriterTest, AFinishedFileReplacesTheOldOneKeepingItsPermissions)
{
    const ScratchFolder folder;
    const fs::path existing = folder / "existing.wav";
    std::ofstream(existing) << "an earlier render";
    // Mode 0640, set explicitly so that a new file put in the old one's place has to take its
    // permissions over to pass.
    fs::permissions(existing,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Through a link, the file it names is replaced and the link stays.
    const fs::path link = folder / "link.wav";
    // The target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    fs::create_symlink("existing.wav", link);

    CWavWriter writer(link.string(), 48000, SampleFormat::Float32);
    const float x[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    writer.write(x, x, 4);
    EXPECT_EQ(korvane::test::readFileText(existing), "an earlier render")
        << "written in place before it was complete";
    writer.finish();

    // symlink_status looks at the link itself; status() would follow it and report the regular
    // file.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    const WavContents w = readWav(existing.string());
    EXPECT_EQ(w.info.frames, 4);
    EXPECT_EQ(fs::status(existing).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"existing.wav", "link.wav"}));
}

TEST(CWavWriterTest, ADeviceIsWrittenInPlaceAndNeverRemoved)
{
    // A link to /dev/null stands in for /dev/null itself, which a broken writer run as root
    // would remove.
    const ScratchFolder folder;
    const fs::path null = folder / "null.wav";
    fs::create_symlink("/dev/null", null);
    const float x[4] = {};
    {
        // This writer ends without finish(), so its clean-up must remove neither the link nor the
        // device. The finished one below covers the other path, where a regular file would be
        // replaced.
        CWavWriter unfinished(null.string(), 48000, SampleFormat::Float32);
        unfinished.write(x, x, 4);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(null)));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    {
        CWavWriter finished(null.string(), 48000, SampleFormat::Pcm24);
        finished.write(x, x, 4);
        finished.finish();
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(null)));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"null.wav"});
}

TEST(CWavWriterTest, ALengthBeyondWhatWavHoldsChoosesRf64)
{
    // 4 GiB less the header's room, in stereo frames of 8 (float) or 6 (24-bit) bytes.
    const std::int64_t floatFrames = kMaxWavDataBytes / 8, pcmFrames = kMaxWavDataBytes / 6;
    EXPECT_EQ(containerFor(0, SampleFormat::Float32), WavContainer::Wav);
    EXPECT_EQ(containerFor(floatFrames, SampleFormat::Float32), WavContainer::Wav);
    EXPECT_EQ(containerFor(floatFrames + 1, SampleFormat::Float32), WavContainer::Rf64);
    EXPECT_EQ(containerFor(pcmFrames, SampleFormat::Pcm24), WavContainer::Wav);
    EXPECT_EQ(containerFor(pcmFrames + 1, SampleFormat::Pcm24), WavContainer::Rf64);
    // The header's sizes are 32-bit: the data and its header chunks must stay below 4 GiB.
    EXPECT_LE(floatFrames * 8 + 4096, 0xFFFFFFFFll);
    // Ten minutes at 384 kHz in float are 1.8 GB, an hour 11 GB; an hour of 24-bit at 192 kHz
    // 4.1 GB, just below the limit.
    EXPECT_EQ(containerFor(600ll * 384000, SampleFormat::Float32), WavContainer::Wav);
    EXPECT_EQ(containerFor(3600ll * 384000, SampleFormat::Float32), WavContainer::Rf64);
    // 24-bit stereo takes 6 bytes a frame: 3600 s at 384 kHz make 8.3 GB, twice the limit, and at
    // 96 kHz 2.1 GB.
    EXPECT_EQ(containerFor(3600ll * 384000, SampleFormat::Pcm24), WavContainer::Rf64);
    EXPECT_EQ(containerFor(3600ll * 192000, SampleFormat::Pcm24), WavContainer::Wav);
    EXPECT_EQ(containerFor(3600ll * 96000, SampleFormat::Pcm24), WavContainer::Wav);
}

TEST(CWavWriterTest, AWriterDeclaredLongWritesRf64)
{
    const ScratchFolder folder;
    const fs::path path = folder / "long.wav";
    // The container follows from the length declared to the constructor, before any data arrives.
    // One frame over the limit is declared but 3000 are written, which keeps the file small; the
    // header must then give the 3000.
    const std::int64_t declared = kMaxWavDataBytes / 8 + 1;
    std::vector<float> left(3000), right(3000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // A ramp that starts again every 700 frames: frame 1234 holds 0.534 on the left and its
        // negative on the right.
        left[i] = 0.001f * static_cast<float>(i % 700);
        right[i] = -left[i];
    }
    CWavWriter writer(path.string(), 48000, SampleFormat::Float32, declared);
    EXPECT_EQ(writer.container(), WavContainer::Rf64);
    writer.write(left.data(), right.data(), 3000);
    writer.finish();

    const WavContents w = readWav(path.string());
    EXPECT_EQ(w.info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(w.info.frames, 3000);
    ASSERT_EQ(w.samples.size(), 6000u);
    EXPECT_EQ(w.left(1234), left[1234]);
    EXPECT_EQ(w.right(1234), right[1234]);

    // A short render stays a plain WAV file.
    CWavWriter shortWriter(path.string(), 48000, SampleFormat::Pcm24, 48000);
    EXPECT_EQ(shortWriter.container(), WavContainer::Wav);
}
