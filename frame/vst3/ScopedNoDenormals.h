#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace Deva2DEV3
{

// Flushes denormals to zero for the lifetime of the object and restores the caller's mode,
// so decaying tails cost no more than the note (processing thread).
class ScopedNoDenormals
{
public:
#if defined(__SSE__) || defined(_M_X64)
    static constexpr unsigned kFlushToZero = 0x8000;      // FTZ
    static constexpr unsigned kDenormalsAreZero = 0x0040; // DAZ

    ScopedNoDenormals() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedNoDenormals()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned m_saved;
#else
    ScopedNoDenormals() = default;
#endif
public:
    ScopedNoDenormals(const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator=(const ScopedNoDenormals&) = delete;
};

} // namespace Deva2DEV3
