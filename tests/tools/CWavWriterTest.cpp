#include "tools/korvane-render/CWavWriter.h"
#include "tools/korvane-render/RenderError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sndfile.h>
#include <vector>

using namespace korvane::render;

namespace
{

struct WavContents
{
    SF_INFO info{};
    std::vector<float> samples; // interleaved
};

WavContents readWav(const std::string& path)
{
    WavContents w;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
    if (f == nullptr)
        return w;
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
        right[i] = i == 100 ? 1.5f : -0.25f;
    }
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
        writer.write(left.data() + 1000, right.data() + 1000, kFrames - 1000);
        writer.finish();
        EXPECT_EQ(writer.framesWritten(), kFrames);

        const WavContents w = readWav(path);
        EXPECT_EQ(w.info.frames, kFrames);
        EXPECT_EQ(w.info.channels, 2);
        EXPECT_EQ(w.info.samplerate, 44100);
        EXPECT_EQ(w.info.format, SF_FORMAT_WAV | c.subtype);
        ASSERT_EQ(w.samples.size(), 2u * kFrames);
        EXPECT_NEAR(w.samples[2 * 777], left[777], c.tolerance);
        EXPECT_NEAR(w.samples[2 * 777 + 1], right[777], c.tolerance);
        // An integer file saturates an over instead of wrapping to the other sign.
        EXPECT_GT(w.samples[2 * 100 + 1], 0.99f);
        std::filesystem::remove(path);
    }
}

TEST(CWavWriterTest, RefusesAnUnwritablePathAndRemovesAnUnfinishedFile)
{
    EXPECT_THROW(CWavWriter("/nonexistent-folder/out.wav", 48000, SampleFormat::Float32),
                 RenderError);

    const std::string path = ::testing::TempDir() + "unfinished.wav";
    {
        CWavWriter writer(path, 48000, SampleFormat::Float32);
        const float x[4] = {};
        writer.write(x, x, 4);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "a render that failed left a partial file";
}
