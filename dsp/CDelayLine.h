#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

// A circular delay line with a fractional delay read by linear interpolation between the
// integer tap and the sample before it.
class CDelayLine final
{
public:
    CDelayLine() = default;
    virtual ~CDelayLine();
    CDelayLine(const CDelayLine&) = delete;
    CDelayLine& operator=(const CDelayLine&) = delete;

    // Allocates and zeroes a buffer of size samples (none for a size below 1); the only
    // allocation. Indices are left for reset.
    void init(int size);

    // Clears the buffer and rewinds the indices for the current delay.
    void reset();

    void setDelay_ms(double ms);

    // The delayed sample, without writing or advancing.
    double readDelay() const { return readAt(m_pBuffer, m_nBufferSize, m_nReadIndex, m_fFraction); }
    // The same for a line that may be silent, where it is +0 without reading.
    double tap() const { return silent() ? 0.0 : readDelay(); }
    // Writes in at the write tap and advances both taps.
    void write(double in)
    {
        writeAt(m_pBuffer, m_nBufferSize, m_nReadIndex, m_nWriteIndex, m_nSilentWrites, in);
    }
    // Reads the delayed sample into out, writes in, advances; always true.
    bool process(const double* in, double* out);
    // A run of frames of a line with feedback: each frame reads the tap, writes the input plus
    // feedback times the tap, and gives wet times the delayed sample plus the input. The taps
    // stay in registers for the run. in and out may be the same array.
    void feedbackRun(const double* in, double* out, uint32_t frames, double feedback, double wet);
    // True while every cell holds +0: the line has taken nothing else for a whole buffer.
    // Such a line is the same wherever its taps stand, so writing +0 into it is skipped.
    bool silent() const { return silentAt(m_pBuffer, m_nBufferSize, m_nSilentWrites); }

    double* m_pBuffer = nullptr;
    double m_dDelay_ms = 0.0;
    double m_dDelaySamples = 0.0;
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;
    int m_nBufferSize = 0;
    int m_nSampleRate = 0;

private:
    void computeDelaySamples();

    static bool silentAt(const double* buffer, int size, int silentWrites)
    {
        return buffer && silentWrites >= size;
    }
    static double readAt(const double* buffer, int size, int read, float fraction);
    static double readFrom(const double* buffer, int size, int read, float fraction);
    static void writeAt(double* buffer, int size, int& read, int& write, int& silentWrites,
                        double in);
    static void writeTo(double* buffer, int size, int& read, int& write, int& silentWrites,
                        double in);
    template <bool NoDelay>
    void bufferedRun(const double* in, double* out, uint32_t frames, double feedback, double wet);

    float m_fFraction = 0.0f; // the fractional part of m_dDelaySamples
    int m_nSilentWrites = 0;  // +0 writes in a row, up to the buffer size
};

inline double CDelayLine::readAt(const double* buffer, int size, int read, float fraction)
{
    return buffer ? readFrom(buffer, size, read, fraction) : 0.0;
}

inline double CDelayLine::readFrom(const double* buffer, int size, int read, float fraction)
{
    const int previous = read > 0 ? read - 1 : size - 1;
    const float value = (1.0f - fraction) * static_cast<float>(buffer[read]) +
                        fraction * static_cast<float>(buffer[previous]);
    return static_cast<double>(value);
}

inline void CDelayLine::writeAt(double* buffer, int size, int& read, int& write, int& silentWrites,
                                double in)
{
    if (buffer)
        writeTo(buffer, size, read, write, silentWrites, in);
}

inline void CDelayLine::writeTo(double* buffer, int size, int& read, int& write, int& silentWrites,
                                double in)
{
    const bool zero = std::bit_cast<uint64_t>(in) == 0;
    if (zero && silentWrites >= size)
        return;
    buffer[write] = in;
    if (++write >= size)
        write = 0;
    if (++read >= size)
        read = 0;
    silentWrites = zero ? silentWrites + 1 : 0;
}

inline bool CDelayLine::process(const double* in, double* out)
{
    const double input = *in;
    *out = m_dDelaySamples == 0.0 ? input : tap();
    write(input);
    return true;
}

inline void CDelayLine::feedbackRun(const double* in, double* out, uint32_t frames, double feedback,
                                    double wet)
{
    // The loop is chosen once per run: with or without a buffer, with or without a delay.
    if (!m_pBuffer)
    {
        for (uint32_t i = 0; i < frames; ++i)
        {
            const double x = in[i];
            const double lineIn = x + feedback * 0.0;
            out[i] = wet * (m_dDelaySamples == 0.0 ? lineIn : 0.0) + x;
        }
        return;
    }
    if (m_dDelaySamples == 0.0)
        bufferedRun<true>(in, out, frames, feedback, wet);
    else
        bufferedRun<false>(in, out, frames, feedback, wet);
}

template <bool NoDelay>
inline void CDelayLine::bufferedRun(const double* in, double* out, uint32_t frames, double feedback,
                                    double wet)
{
    double* const buffer = m_pBuffer;
    const int size = m_nBufferSize;
    const float fraction = m_fFraction;
    int read = m_nReadIndex;
    int write = m_nWriteIndex;
    int silentWrites = m_nSilentWrites;
    const auto frame = [&](double x, double tapped)
    {
        const double lineIn = x + feedback * tapped;
        return std::pair{lineIn, wet * (NoDelay ? lineIn : tapped) + x};
    };
    for (uint32_t i = 0; i < frames;)
    {
        // Up to the frame where a tap wraps, the indices just count up and every frame reads
        // and writes. (A line that falls silent on the way reads and writes +0 there: the
        // same as standing still.)
        const uint32_t plain = read == 0 || silentWrites >= size
                                   ? 0
                                   : std::min({frames - i, static_cast<uint32_t>(size - read),
                                               static_cast<uint32_t>(size - write)});
        if (plain == 0)
        {
            const double x = in[i];
            const double tapped =
                silentWrites >= size ? 0.0 : readFrom(buffer, size, read, fraction);
            const auto [lineIn, y] = frame(x, tapped);
            writeTo(buffer, size, read, write, silentWrites, lineIn);
            out[i++] = y;
            continue;
        }
        const float keep = 1.0f - fraction;
        for (uint32_t end = i + plain; i < end; ++i, ++read, ++write)
        {
            const float value = keep * static_cast<float>(buffer[read]) +
                                fraction * static_cast<float>(buffer[read - 1]);
            const auto [lineIn, y] = frame(in[i], static_cast<double>(value));
            buffer[write] = lineIn;
            silentWrites = std::bit_cast<uint64_t>(lineIn) == 0 ? silentWrites + 1 : 0;
            out[i] = y;
        }
        if (read == size)
            read = 0;
        if (write == size)
            write = 0;
    }
    m_nReadIndex = read;
    m_nWriteIndex = write;
    m_nSilentWrites = silentWrites;
}
