#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace korvane::vst2
{

// Parameter values carried between threads without a lock: one mailbox per slot, where the
// newest value wins. Any thread posts; one thread at a time drains. The drainer checks one flag
// when nothing was posted.
class ValueMailbox
{
public:
    explicit ValueMailbox(uint32_t slotCount) { resize(slotCount); }

    // Before any thread posts: this many slots, none posted.
    void resize(uint32_t slotCount);
    uint32_t size() const { return m_slotCount; }
    // Any thread. Slots outside the mailbox are ignored.
    void post(uint32_t slot, double value);
    bool pending() const { return m_pending.load(std::memory_order_acquire); }
    // Hands every posted slot to take(slot, value) in slot order; false when nothing was posted.
    template <typename Take>
    bool drain(Take take);

private:
    static constexpr uint32_t kSlotsPerWord = 64;
    static_assert(std::atomic<double>::is_always_lock_free);

    uint32_t m_slotCount = 0;
    std::unique_ptr<std::atomic<double>[]> m_values;
    std::unique_ptr<std::atomic<uint64_t>[]> m_dirty;
    std::atomic<bool> m_pending{false};
};

template <typename Take>
bool ValueMailbox::drain(Take take)
{
    // Cleared before the scan: a value posted during it raises the flag again.
    if (!m_pending.exchange(false, std::memory_order_acq_rel))
        return false;
    const uint32_t words = (m_slotCount + kSlotsPerWord - 1) / kSlotsPerWord;
    for (uint32_t w = 0; w < words; ++w)
    {
        uint64_t bits = m_dirty[w].exchange(0, std::memory_order_acquire);
        while (bits != 0)
        {
            const uint32_t slot = w * kSlotsPerWord + static_cast<uint32_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            take(slot, m_values[slot].load(std::memory_order_relaxed));
        }
    }
    return true;
}

} // namespace korvane::vst2
