#pragma once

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

    // Reads the delayed sample into out, writes in, advances; always true.
    bool process(const double* in, double* out);

    double* m_pBuffer = nullptr;
    double m_dDelay_ms = 0.0;
    double m_dDelaySamples = 0.0;
    int m_nReadIndex = 0;
    int m_nWriteIndex = 0;
    int m_nBufferSize = 0;
    int m_nSampleRate = 0;

private:
    void computeDelaySamples();
};

inline double CDelayLine::readDelay() const
{
    if (!m_pBuffer)
        return 0.0;
    const int previous = m_nReadIndex > 0 ? m_nReadIndex - 1 : m_nBufferSize - 1;
    const float frac = static_cast<float>(m_dDelaySamples - static_cast<int>(m_dDelaySamples));
    const float value = (1.0f - frac) * static_cast<float>(m_pBuffer[m_nReadIndex]) +
                        frac * static_cast<float>(m_pBuffer[previous]);
    return static_cast<double>(value);
}

inline bool CDelayLine::process(const double* in, double* out)
{
    const double input = *in;
    *out = m_dDelaySamples == 0.0 ? input : readDelay();
    if (!m_pBuffer)
        return true;
    m_pBuffer[m_nWriteIndex] = input;
    if (++m_nWriteIndex >= m_nBufferSize)
        m_nWriteIndex = 0;
    if (++m_nReadIndex >= m_nBufferSize)
        m_nReadIndex = 0;
    return true;
}
