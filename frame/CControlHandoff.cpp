/*
 * Posts values into per-slot cells from any thread and lets the owner publish what a slot holds. A
 * post writes the value, raises the slot's count, marks its dirty bit and last sets the pending
 * flag; the owner's drain reads them in the opposite order. resize must have finished before
 * another thread uses the slots.
 */
#include "frame/CControlHandoff.h"

void CControlHandoff::resize(uint32_t slotCount)
{
    m_slotCount = slotCount;
    m_posted = std::make_unique<std::atomic<double>[]>(slotCount);
    m_published = std::make_unique<std::atomic<uint64_t>[]>(slotCount);
    m_takenCount = std::make_unique<uint32_t[]>(slotCount);
    // Rounded up to whole words: 70 slots take 2 words, and the last slot, 69, is bit 5 of word 1.
    const uint32_t words = (slotCount + kSlotsPerWord - 1) / kSlotsPerWord;
    m_dirty = std::make_unique<std::atomic<uint64_t>[]>(words);
    for (uint32_t i = 0; i < slotCount; ++i)
    {
        m_posted[i].store(0.0, std::memory_order_relaxed);
        m_published[i].store(cell(0.0f, 0), std::memory_order_relaxed);
        m_takenCount[i] = 0;
    }
    for (uint32_t w = 0; w < words; ++w)
        m_dirty[w].store(0, std::memory_order_relaxed);
    m_pending.store(false, std::memory_order_release);
}

void CControlHandoff::post_any(uint32_t slot, double value)
{
    if (slot >= m_slotCount)
        return;
    m_posted[slot].store(value, std::memory_order_relaxed);
    // Counted by exchange, so posts from several threads each count. Release: the owner that
    // reads this count reads this value or a newer one.
    uint64_t current = m_published[slot].load(std::memory_order_relaxed);
    while (!m_published[slot].compare_exchange_weak(
        current, cell(static_cast<float>(value), countOf(current) + 1), std::memory_order_release,
        std::memory_order_relaxed))
    {
    }
    m_dirty[slot / kSlotsPerWord].fetch_or(uint64_t{1} << (slot % kSlotsPerWord),
                                           std::memory_order_release);
    // Raised after the dirty bit: a drain that cleared the flag before the bit was set would leave
    // the value lying until another post.
    m_pending.store(true, std::memory_order_release);
}

void CControlHandoff::publish_owner(uint32_t slot, float value)
{
    if (slot >= m_slotCount)
        return;
    const uint32_t taken = m_takenCount[slot];
    uint64_t current = m_published[slot].load(std::memory_order_relaxed);
    // A newer post stands until the owner has taken it.
    while (countOf(current) == taken)
        if (m_published[slot].compare_exchange_weak(current, cell(value, taken),
                                                    std::memory_order_relaxed))
            return;
}
