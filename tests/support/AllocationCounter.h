#pragma once

#include <cstddef>

namespace korvane::test
{

// Counts global operator new calls (and their bytes) on the current thread while alive, so a
// test can show that an audio-path call allocates nothing, or bound what a set-up holds.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
    // Bytes asked for, freed or not: an upper bound of what the counted code holds.
    std::size_t bytes() const;

private:
    std::size_t m_start;
    std::size_t m_startBytes;
};

} // namespace korvane::test
