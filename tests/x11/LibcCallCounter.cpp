/*
 * Defines the allocation and mutex functions itself, so that calls in the process arrive here, are
 * counted if the calling thread has a counter alive, and go on to the C library. A counter object
 * reports the difference between its thread's running totals and the values at its construction.
 * Builds with address or thread sanitizer leave the functions alone and report the counter as
 * unavailable.
 */
#include "x11/LibcCallCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace
{
// Plain integers: the functions below run before any constructor and inside the C library.
thread_local int t_counting = 0;
thread_local std::size_t t_locks = 0;
thread_local std::size_t t_allocations = 0;
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

bool korvane::test::LibcCallCounter::available()
{
    return false;
}

#else

extern "C"
{
    // The allocator is reached through these glibc names and not through dlsym, which may itself
    // allocate and would then call back into malloc.
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace
{
using MutexFunction = int (*)(pthread_mutex_t*);

// The C library's own, found on first use: no static initializer, whose guard may lock.
MutexFunction nextDefinition(std::atomic<MutexFunction>& cache, const char* name)
{
    MutexFunction f = cache.load(std::memory_order_acquire);
    if (!f)
    {
        // RTLD_NEXT skips the definition in this object, which would otherwise call itself.
        // Threads racing here store the same pointer.
        f = reinterpret_cast<MutexFunction>(dlsym(RTLD_NEXT, name));
        cache.store(f, std::memory_order_release);
    }
    return f;
}

std::atomic<MutexFunction> g_lock{nullptr};
std::atomic<MutexFunction> g_trylock{nullptr};

void countAllocation()
{
    if (t_counting > 0)
        ++t_allocations;
}
} // namespace

#define KORVANE_INTERPOSE extern "C" __attribute__((visibility("default")))

KORVANE_INTERPOSE void* malloc(std::size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

KORVANE_INTERPOSE void* calloc(std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

KORVANE_INTERPOSE void* realloc(void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc(p, size);
}

KORVANE_INTERPOSE void* memalign(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

KORVANE_INTERPOSE void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

KORVANE_INTERPOSE int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    countAllocation();
    // A power of two shares no bit with its predecessor: 32 & 31 is 0, but 24 & 23 is 16 and is
    // rejected.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

KORVANE_INTERPOSE int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (t_counting > 0)
        ++t_locks;
    return nextDefinition(g_lock, "pthread_mutex_lock")(mutex);
}

KORVANE_INTERPOSE int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    // Counted before the attempt, so a busy mutex counts too.
    if (t_counting > 0)
        ++t_locks;
    return nextDefinition(g_trylock, "pthread_mutex_trylock")(mutex);
}

bool korvane::test::LibcCallCounter::available()
{
    return true;
}

#endif

namespace korvane::test
{

// The totals are never reset, so counters can nest.
LibcCallCounter::LibcCallCounter() : m_locks(t_locks), m_allocations(t_allocations)
{
    ++t_counting;
}

LibcCallCounter::~LibcCallCounter()
{
    // Must run on the constructing thread, as t_counting is thread-local.
    --t_counting;
}

std::size_t LibcCallCounter::locks() const
{
    return t_locks - m_locks;
}

std::size_t LibcCallCounter::allocations() const
{
    return t_allocations - m_allocations;
}

} // namespace korvane::test
