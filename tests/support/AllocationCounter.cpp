/*
 * Routes the program's global new and delete through malloc and free, and counts allocations on
 * threads where a counter is alive. The thread's totals only grow; each AllocationCounter notes
 * them when built and reports the difference, so nested counters don't disturb each other.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local std::size_t t_allocations = 0;
thread_local std::size_t t_bytes = 0;
// A depth, not a flag, so the end of an inner counter leaves an outer one counting.
thread_local int t_active = 0;

void* countedAlloc(std::size_t size)
{
    if (t_active > 0)
    {
        ++t_allocations;
        t_bytes += size;
    }
    // malloc(0) may return null, which would look like a failure here.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return countedAlloc(size);
}
void* operator new[](std::size_t size)
{
    return countedAlloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_active > 0)
        ++t_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace korvane::test
{

AllocationCounter::AllocationCounter() : m_start(t_allocations), m_startBytes(t_bytes)
{
    ++t_active;
}
AllocationCounter::~AllocationCounter()
{
    --t_active;
}
std::size_t AllocationCounter::count() const
{
    return t_allocations - m_start;
}
std::size_t AllocationCounter::bytes() const
{
    return t_bytes - m_startBytes;
}

} // namespace korvane::test
