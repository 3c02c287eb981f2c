#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

// Carries control values from the UI thread to the audio thread without either side waiting,
// and keeps the value of each slot that the host reads back.
//
// One mailbox per slot instead of a queue: it cannot fill, and when several values for a slot
// arrive between two blocks the newest wins. The audio thread checks one flag per block.
//
// Each post carries a count. The owner's publish of a slot only lands while the owner has taken
// the slot's latest post, so a value the UI thread just posted is never hidden by an older one.
class CControlHandoff final
{
public:
    // UI thread, before any processing: allocates the slots.
    void resize(uint32_t slotCount);
    uint32_t size() const { return m_slotCount; }

    // UI thread: the host sees the value at once; the owner takes it at its next drain.
    void post(uint32_t slot, float value);

    // The owner (the audio thread, or the UI thread while nothing renders): hands every posted
    // value to apply(slot, value) in slot order and publishes it. False when nothing was posted.
    template <typename Apply>
    bool drain(Apply apply);

    // The owner records what a slot now holds, for the host to read back.
    void publish(uint32_t slot, float value);
    // Any thread: the newest value of a slot, posted or published.
    float published(uint32_t slot) const
    {
        return slot < m_slotCount ? valueOf(m_published[slot].load(std::memory_order_relaxed))
                                  : 0.0f;
    }
    bool pending() const { return m_pending.load(std::memory_order_acquire); }

private:
    static constexpr uint32_t kSlotsPerWord = 64;

    // A value and the count of the post it came from, in one atomic word.
    static uint64_t cell(float value, uint32_t count)
    {
        return static_cast<uint64_t>(count & 0x7FFFFFFFu) << 32 | std::bit_cast<uint32_t>(value);
    }
    static float valueOf(uint64_t c) { return std::bit_cast<float>(static_cast<uint32_t>(c)); }
    static uint32_t countOf(uint64_t c) { return static_cast<uint32_t>(c >> 32) & 0x7FFFFFFFu; }

    uint32_t m_slotCount = 0;
    std::unique_ptr<std::atomic<uint64_t>[]> m_published;
    std::unique_ptr<std::atomic<uint64_t>[]> m_posted;
    std::unique_ptr<uint32_t[]> m_takenCount;         // owner's: the last post it took
    std::unique_ptr<std::atomic<uint64_t>[]> m_dirty; // one bit per slot
    std::atomic<bool> m_pending{false};
};

template <typename Apply>
bool CControlHandoff::drain(Apply apply)
{
    // Cleared before the scan: a value posted during it raises the flag again for next time.
    if (!m_pending.exchange(false, std::memory_order_acq_rel))
        return false;
    const uint32_t words = (m_slotCount + kSlotsPerWord - 1) / kSlotsPerWord;
    for (uint32_t w = 0; w < words; ++w)
    {
        uint64_t bits = m_dirty[w].exchange(0, std::memory_order_acquire);
        while (bits != 0)
        {
            const auto bit = static_cast<uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
            const uint32_t slot = w * kSlotsPerWord + bit;
            const uint64_t posted = m_posted[slot].load(std::memory_order_relaxed);
            m_takenCount[slot] = countOf(posted);
            apply(slot, valueOf(posted));
            publish(slot, valueOf(posted));
        }
    }
    return true;
}
