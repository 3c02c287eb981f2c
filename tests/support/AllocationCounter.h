#pragma once

#include <cstddef>

namespace korvane::test
{

// Counts global operator new calls on the current thread while alive, so a test can show
// that an audio-path call allocates nothing.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;

private:
    std::size_t m_start;
};

} // namespace korvane::test
