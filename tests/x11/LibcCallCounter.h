#pragma once

#include <cstddef>

namespace korvane::test
{

// Counts the calls the current thread makes into the C library's allocation functions (where
// operator new ends) and mutex lock functions while alive. The test program defines those
// functions, counting and forwarding to the C library's own, so the calls of a module it loads
// at run time are counted too. Sanitizer builds leave them to the sanitizer's runtime, which
// defines them itself: there available() is false and nothing is counted.
class LibcCallCounter
{
public:
    static bool available();

    LibcCallCounter();
    ~LibcCallCounter();
    LibcCallCounter(const LibcCallCounter&) = delete;
    LibcCallCounter& operator=(const LibcCallCounter&) = delete;

    // pthread_mutex_lock and pthread_mutex_trylock.
    std::size_t locks() const;
    // malloc, calloc, realloc, aligned_alloc, posix_memalign and memalign.
    std::size_t allocations() const;

private:
    std::size_t m_locks;
    std::size_t m_allocations;
};

} // namespace korvane::test
