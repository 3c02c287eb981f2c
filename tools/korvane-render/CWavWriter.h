#pragma once

#include <cstdint>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace korvane::render
{

enum class SampleFormat
{
    Float32,
    Pcm24,
};

// Writes a stereo WAV file through libsndfile. The file is created when the writer is made, so
// an unwritable path fails before any rendering; a writer destroyed before finish() removes
// its partial file.
class CWavWriter
{
public:
    CWavWriter(const std::string& path, int sampleRate, SampleFormat format);
    ~CWavWriter();
    CWavWriter(const CWavWriter&) = delete;
    CWavWriter& operator=(const CWavWriter&) = delete;

    // Appends frames from two channel buffers.
    void write(const float* left, const float* right, int frames);
    // Completes the header and closes the file.
    void finish();

    std::int64_t framesWritten() const { return m_frames; }

private:
    std::string m_path;
    SNDFILE* m_file = nullptr;
    std::int64_t m_frames = 0;
    float m_interleaved[2 * 1024];
};

} // namespace korvane::render
