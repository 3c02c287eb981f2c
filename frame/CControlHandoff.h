#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

// Carries values between threads without either side waiting: posted from any thread, taken
// by one owner thread at a time (the audio thread, or the UI thread while nothing renders),
// and kept per slot for anyone to read back.
//
// One mailbox per slot instead of a queue: it cannot fill, and when several values for a slot
// arrive between two drains the newest wins. The owner checks one flag when nothing is posted.
//
// Each post counts. The owner's publish of a slot only lands while the owner has taken the
// slot's latest post, so a value just posted is never hidden by an older one.
//
// The suffix names the caller: _any for any thread, _owner for the thread that drains.
class CControlHandoff final
{
public:
    // Before any thread posts: allocates the slots, none posted.
    void resize(uint32_t slotCount);
    uint32_t size() const { return m_slotCount; }

    // Readers see the value at once; the owner takes it at its next drain. Slots outside are
    // ignored, here and below.
    void post_any(uint32_t slot, double value);
    bool pending_any() const { return m_pending.load(std::memory_order_acquire); }

    // Hands every posted value to apply(slot, value) in slot order and publishes it. False
    // when nothing was posted.
    template <typename Apply>
    bool drain_owner(Apply apply);

    // Records what a slot now holds, for readers.
    void publish_owner(uint32_t slot, float value);
    // The newest value of a slot, posted or published; 0 outside.
    float published_any(uint32_t slot) const
    {
        return slot < m_slotCount ? valueOf(m_published[slot].load(std::memory_order_relaxed))
                                  : 0.0f;
    }

private:
    static constexpr uint32_t kSlotsPerWord = 64;
    static_assert(std::atomic<double>::is_always_lock_free);

    // A published value and the count of the latest post, in one atomic word.
    static uint64_t cell(float value, uint32_t count)
    {
        return static_cast<uint64_t>(count & 0x7FFFFFFFu) << 32 | std::bit_cast<uint32_t>(value);
    }
    static float valueOf(uint64_t c) { return std::bit_cast<float>(static_cast<uint32_t>(c)); }
    static uint32_t countOf(uint64_t c) { return static_cast<uint32_t>(c >> 32) & 0x7FFFFFFFu; }

    uint32_t m_slotCount = 0;
    std::unique_ptr<std::atomic<double>[]> m_posted;
    std::unique_ptr<std::atomic<uint64_t>[]> m_published;
    std::unique_ptr<uint32_t[]> m_takenCount;         // owner's: the last post it took
    std::unique_ptr<std::atomic<uint64_t>[]> m_dirty; // one bit per slot
    std::atomic<bool> m_pending{false};
};

template <typename Apply>
bool CControlHandoff::drain_owner(Apply apply)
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
            // The count first: the value read after it is that post's or a newer one.
            m_takenCount[slot] = countOf(m_published[slot].load(std::memory_order_acquire));
            const double value = m_posted[slot].load(std::memory_order_relaxed);
            apply(slot, value);
            publish_owner(slot, static_cast<float>(value));
        }
    }
    return true;
}
