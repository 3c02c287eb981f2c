#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace korvane::vst2
{

// The newest value of each VST 2 parameter, for getParameter on any thread, and which of them
// the host set where the controller must not be called (its audio thread): those wait here
// until the UI thread hands them over. Each value is a float, what VST 2 passes, packed with
// its "waiting" flag into one atomic word, so no call locks, allocates or waits.
class HostValues
{
public:
    explicit HostValues(uint32_t count) { resize(count); }

    // Before any other thread calls: this many values, all 0, none waiting.
    void resize(uint32_t count);
    uint32_t size() const { return m_count; }

    // Any thread: the host's value, waiting for the controller. Indexes outside are ignored,
    // here and below.
    void set(uint32_t index, float value);
    // Any thread: a value the controller has or gets by another way (the plug-in's own edit, a
    // change the processor reported after it took the host's); it supersedes a waiting one.
    void settle(uint32_t index, float value);
    // Any thread; 0 outside.
    float get(uint32_t index) const;

    // UI thread: the controller's value after a change of its own, unless a host value waits
    // (that one is newer and reaches the controller next).
    void follow(uint32_t index, double controllerValue);
    // UI thread: hands every waiting value to take(index, value) in index order, each no longer
    // waiting; false when none waited.
    template <typename Take>
    bool takeWaiting(Take take);

private:
    static constexpr uint64_t kWaiting = uint64_t{1} << 32;
    static uint64_t pack(float value, bool waiting);
    static float valueOf(uint64_t word);

    uint32_t m_count = 0;
    std::unique_ptr<std::atomic<uint64_t>[]> m_words;
    std::atomic<bool> m_anyWaiting{false};
};

template <typename Take>
bool HostValues::takeWaiting(Take take)
{
    // Cleared before the scan: a value set during it raises the flag again.
    if (!m_anyWaiting.exchange(false, std::memory_order_acq_rel))
        return false;
    for (uint32_t i = 0; i < m_count; ++i)
    {
        uint64_t word = m_words[i].load(std::memory_order_acquire);
        // A newer value set meanwhile fails the exchange and is taken instead.
        while ((word & kWaiting) != 0 &&
               !m_words[i].compare_exchange_weak(word, word & ~kWaiting, std::memory_order_acq_rel))
        {
        }
        if ((word & kWaiting) != 0)
            take(i, valueOf(word));
    }
    return true;
}

} // namespace korvane::vst2
