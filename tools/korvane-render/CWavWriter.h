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

// The file type: a plain WAV file holds at most 4 GiB, its sizes being 32-bit; RF64 is the
// same file with 64-bit sizes, which players read as WAV.
enum class WavContainer
{
    Wav,
    Rf64,
};

// Bytes of one stereo frame in the format.
std::int64_t bytesPerFrame(SampleFormat format);
// The most audio data a plain WAV file takes: its RIFF size field counts the whole file but
// the first 8 bytes in 32 bits; what is left after the data's bytes is kept for the header
// chunks libsndfile writes (format, fact, peak), with a wide margin.
inline constexpr std::int64_t kMaxWavDataBytes = 0xFFFFFFFFll - (1ll << 20);
// WAV for a render whose frames fit into kMaxWavDataBytes, RF64 for a longer one.
WavContainer containerFor(std::int64_t frames, SampleFormat format);

// Writes a stereo WAV (or, for a length beyond what WAV holds, RF64) file through libsndfile.
// The output is opened when the writer is made, so an unwritable path fails before any
// rendering:
// - a new file, or an existing regular file, is written to a temporary file beside it (a link
//   is followed to the file it names), which finish() renames into place; a writer destroyed
//   before finish() removes its temporary file and leaves the old file as it was;
// - anything else that exists (a device such as /dev/null, a FIFO) is written directly and
//   never removed.
class CWavWriter
{
public:
    // expectedFrames: the length the caller will write, which chooses the container.
    CWavWriter(const std::string& path, int sampleRate, SampleFormat format,
               std::int64_t expectedFrames = 0);
    ~CWavWriter();
    CWavWriter(const CWavWriter&) = delete;
    CWavWriter& operator=(const CWavWriter&) = delete;

    // Appends frames from two channel buffers.
    void write(const float* left, const float* right, int frames);
    // Completes the header, closes the file and puts it in place.
    void finish();

    std::int64_t framesWritten() const { return m_frames; }
    // Finite samples beyond full scale that a 24-bit file saturated; a float file keeps them.
    std::int64_t clippedSamples() const { return m_clipped; }
    WavContainer container() const { return m_container; }

private:
    std::string m_path;      // as given, for messages
    std::string m_finalPath; // the file a temporary file replaces (a link followed)
    std::string m_temporary; // empty when writing in place
    int m_descriptor = -1;   // of the temporary file
    SNDFILE* m_file = nullptr;
    SampleFormat m_format;
    WavContainer m_container;
    std::int64_t m_frames = 0;
    std::int64_t m_clipped = 0;
    float m_interleaved[2 * 1024];

    void discard();
};

} // namespace korvane::render
