#include "tools/korvane-render/CWavWriter.h"

#include "tools/korvane-render/RenderError.h"
#include "tools/korvane-render/SameFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::render
{
namespace
{

namespace fs = std::filesystem;

// The largest magnitude an integer format holds; beyond it a sample saturates.
constexpr float kFullScale = 1.0f;

// The permissions a new file gets, as open() with 0666 would give it.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::int64_t bytesPerFrame(SampleFormat format)
{
    return std::int64_t{2} * (format == SampleFormat::Pcm24 ? 3 : 4);
}

WavContainer containerFor(std::int64_t frames, SampleFormat format)
{
    return frames > kMaxWavDataBytes / bytesPerFrame(format) ? WavContainer::Rf64
                                                             : WavContainer::Wav;
}

CWavWriter::CWavWriter(const std::string& path, int sampleRate, SampleFormat format,
                       std::int64_t expectedFrames)
    : m_path(path), m_format(format), m_container(containerFor(expectedFrames, format))
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = (m_container == WavContainer::Rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
                  (format == SampleFormat::Pcm24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
    const auto fail = [&](const std::string& why)
    { throw RenderError("cannot write '" + path + "': " + why); };

    const fs::path target = followLinks(path);
    struct stat status = {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        fail("it is a folder");
    if (exists && !S_ISREG(status.st_mode))
    {
        // A device or a FIFO: written as it is, never replaced or removed.
        m_file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (m_file == nullptr)
            fail(sf_strerror(nullptr));
    }
    else
    {
        // A file: the data goes to a temporary file in the same folder, which replaces the
        // file only when complete. An existing file keeps its permissions.
        if (exists && ::access(target.c_str(), W_OK) != 0)
            fail(std::strerror(errno));
        const mode_t mode = exists ? (status.st_mode & 07777) : newFileMode();
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::string name =
            (folder / ("." + target.filename().string().substr(0, 64) + ".partial-XXXXXX"))
                .string();
        m_descriptor = ::mkstemp(name.data());
        if (m_descriptor < 0)
        {
            const int error = errno;
            std::error_code ec;
            fail(std::string(std::strerror(error)) +
                 (fs::is_directory(folder, ec)
                      ? " (making a temporary file in '" + folder.string() + "')"
                      : ""));
        }
        m_temporary = name;
        m_finalPath = target.string();
        ::fchmod(m_descriptor, mode);
        m_file = sf_open_fd(m_descriptor, SFM_WRITE, &info, SF_FALSE);
        if (m_file == nullptr)
        {
            const std::string why = sf_strerror(nullptr);
            discard();
            fail(why);
        }
    }
    // Integer output saturates instead of wrapping around on overs.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

CWavWriter::~CWavWriter()
{
    discard();
}

void CWavWriter::discard()
{
    if (m_file != nullptr)
        sf_close(m_file);
    m_file = nullptr;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    // Only the temporary file this writer made is ever removed.
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

void CWavWriter::write(const float* left, const float* right, int frames)
{
    // A WAV header cannot count past 4 GiB: refuse rather than write one that wraps around.
    if (m_container == WavContainer::Wav &&
        containerFor(m_frames + frames, m_format) != WavContainer::Wav)
        throw RenderError("cannot write '" + m_path +
                          "': the audio grows beyond the 4 GiB a WAV file can hold");
    constexpr int kChunkFrames = sizeof(m_interleaved) / sizeof(m_interleaved[0]) / 2;
    for (int done = 0; done < frames;)
    {
        const int n = std::min(kChunkFrames, frames - done);
        float* out = m_interleaved;
        for (int i = 0; i < n; ++i)
        {
            *out++ = left[done + i];
            *out++ = right[done + i];
        }
        if (m_format == SampleFormat::Pcm24)
            m_clipped += std::count_if(m_interleaved, out,
                                       [](float x)
                                       { return std::isfinite(x) && std::fabs(x) > kFullScale; });
        if (sf_writef_float(m_file, m_interleaved, n) != n)
            throw RenderError("cannot write '" + m_path + "': " + sf_strerror(m_file));
        done += n;
        m_frames += n;
    }
}

void CWavWriter::finish()
{
    const int result = sf_close(m_file);
    m_file = nullptr;
    if (result != 0)
    {
        discard();
        throw RenderError("cannot complete '" + m_path + "': " + sf_error_number(result));
    }
    if (m_temporary.empty())
        return;
    // On the disk before it replaces the old file (a file system that cannot sync says EINVAL).
    const bool synced = ::fsync(m_descriptor) == 0 || errno == EINVAL;
    const int syncError = errno;
    const bool closed = ::close(m_descriptor) == 0;
    const int closeError = errno;
    m_descriptor = -1;
    if (!synced || !closed)
    {
        discard();
        throw RenderError("cannot complete '" + m_path +
                          "': " + std::strerror(synced ? closeError : syncError));
    }
    if (::rename(m_temporary.c_str(), m_finalPath.c_str()) != 0)
    {
        const int error = errno;
        discard();
        throw RenderError("cannot put '" + m_path + "' in place: " + std::strerror(error));
    }
    m_temporary.clear();
}

} // namespace korvane::render
