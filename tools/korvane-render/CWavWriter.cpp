#include "tools/korvane-render/CWavWriter.h"

#include "tools/korvane-render/RenderError.h"

#include <algorithm>
#include <cstdio>
#include <sndfile.h>

namespace korvane::render
{

CWavWriter::CWavWriter(const std::string& path, int sampleRate, SampleFormat format) : m_path(path)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format =
        SF_FORMAT_WAV | (format == SampleFormat::Pcm24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (m_file == nullptr)
        throw RenderError("cannot write '" + path + "': " + sf_strerror(nullptr));
    // Integer output saturates instead of wrapping around on overs.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

CWavWriter::~CWavWriter()
{
    if (m_file != nullptr)
    {
        sf_close(m_file);
        std::remove(m_path.c_str());
    }
}

void CWavWriter::write(const float* left, const float* right, int frames)
{
    constexpr int kChunkFrames = sizeof(m_interleaved) / sizeof(m_interleaved[0]) / 2;
    for (int done = 0; done < frames;)
    {
        const int n = std::min(kChunkFrames, frames - done);
        for (int i = 0; i < n; ++i)
        {
            m_interleaved[2 * i] = left[done + i];
            m_interleaved[2 * i + 1] = right[done + i];
        }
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
        throw RenderError("cannot complete '" + m_path + "': " + sf_error_number(result));
}

} // namespace korvane::render
