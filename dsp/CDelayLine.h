#pragma once

#include <bit>
#include <cstdint>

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
    double readDelay() const;
    // The same for a line that may be silent, where it is +0 without reading.
    double tap() const { return silent() ? 0.0 : readDelay(); }
    // Writes in at the write tap and advances both taps.
    void write(double in);
    // Reads the delayed sample into out, writes in, advances; always true.
    bool process(const double* in, double* out);
    // True while every cell holds +0: the line has taken nothing else for a whole buffer.
    // Such a line is the same wherever its taps stand, so writing +0 into it is skipped.
    bool silent() const { return m_pBuffer && m_nSilentWrites >= m_nBufferSize; }

    double* m_pBuffer = nullptr;
    double m_dDelay_ms = 0.0;
    double m_dDelaySamples = 0.0;
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;
    int m_nBufferSize = 0;
    int m_nSampleRate = 0;

private:
    void computeDelaySamples();

    float m_fFraction = 0.0f; // the fractional part of m_dDelaySamples
    int m_nSilentWrites = 0;  // +0 writes in a row, up to the buffer size
};

inline double CDelayLine::readDelay() const
{
    if (!m_pBuffer)
        return 0.0;
    const int previous = m_nReadIndex > 0 ? m_nReadIndex - 1 : m_nBufferSize - 1;
    const float frac = m_fFraction;
    const float value = (1.0f - frac) * static_cast<float>(m_pBuffer[m_nReadIndex]) +
                        frac * static_cast<float>(m_pBuffer[previous]);
    return static_cast<double>(value);
}

inline void CDelayLine::write(double in)
{
    if (!m_pBuffer)
        return;
    const bool zero = std::bit_cast<uint64_t>(in) == 0;
    if (zero && m_nSilentWrites >= m_nBufferSize)
        return;
    m_pBuffer[m_nWriteIndex] = in;
    if (++m_nWriteIndex >= m_nBufferSize)
        m_nWriteIndex = 0;
    if (++m_nReadIndex >= m_nBufferSize)
        m_nReadIndex = 0;
    m_nSilentWrites = zero ? m_nSilentWrites + 1 : 0;
}

inline bool CDelayLine::process(const double* in, double* out)
{
    const double input = *in;
    *out = m_dDelaySamples == 0.0 ? input : tap();
    write(input);
    return true;
}
