/*
 * Sizes and clears the buffer and keeps the read tap the delay's whole samples behind the write
 * tap. Set the sample rate and call init before reset or setDelay_ms, which derive the delay from
 * both.
 */
#include "dsp/CDelayLine.h"

#include <algorithm>

CDelayLine::~CDelayLine()
{
    delete[] m_pBuffer;
}

void CDelayLine::init(int size)
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nBufferSize = size > 0 ? size : 0;
    if (m_nBufferSize > 0)
        m_pBuffer = new double[static_cast<unsigned>(m_nBufferSize)]();
    // Fresh zeros count as a full buffer of silent writes.
    m_nSilentWrites = m_nBufferSize;
}

void CDelayLine::computeDelaySamples()
{
    const double samples = m_nSampleRate / 1000.0 * m_dDelay_ms;
    // The buffer holds at most m_nBufferSize samples of history: a longer, negative or NaN
    // delay would put the taps outside it.
    m_dDelaySamples = samples > 0.0 ? std::min(samples, static_cast<double>(m_nBufferSize)) : 0.0;
    m_fFraction = static_cast<float>(m_dDelaySamples - static_cast<int>(m_dDelaySamples));
}

void CDelayLine::reset()
{
    if (m_pBuffer)
        std::fill(m_pBuffer, m_pBuffer + m_nBufferSize, 0.0);
    m_nSilentWrites = m_nBufferSize;
    m_nWriteIndex = 0;
    computeDelaySamples();
    const int whole = static_cast<int>(m_dDelaySamples);
    // With 100 cells and a 30.5-sample delay, reading starts at 70.
    m_nReadIndex = whole > 0 ? m_nBufferSize - whole : 0;
}

void CDelayLine::setDelay_ms(double ms)
{
    m_dDelay_ms = ms;
    computeDelaySamples();
    m_nReadIndex = m_nWriteIndex - static_cast<int>(m_dDelaySamples);
    // In 100 cells, write index 10 less 30 gives -20, wrapped to 80.
    if (m_nReadIndex < 0)
        m_nReadIndex += m_nBufferSize;
}
