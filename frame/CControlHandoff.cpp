/*
 * Passes values from the posting thread to the owner through one atomic cell per slot. A post
 * writes the value, then marks the slot dirty, then raises the pending flag, and drain reads these
 * in the opposite order. resize must come first, as slots beyond the size are ignored.
 */
#include "frame/CControlHandoff.h"

void CControlHandoff::resize(uint32_t slotCount)
{
    m_slotCount = slotCount;
    m_published = std::make_unique<std::atomic<uint64_t>[]>(slotCount);
    m_posted = std::make_unique<std::atomic<uint64_t>[]>(slotCount);
    m_takenCount = std::make_unique<uint32_t[]>(slotCount);
    // Rounded up: 65 slots need two words, 64 need one.
    const uint32_t words = (slotCount + kSlotsPerWord - 1) / kSlotsPerWord;
    m_dirty = std::make_unique<std::atomic<uint64_t>[]>(words);
    for (uint32_t i = 0; i < slotCount; ++i)
    {
        m_published[i].store(cell(0.0f, 0), std::memory_order_relaxed);
        m_posted[i].store(cell(0.0f, 0), std::memory_order_relaxed);
        m_takenCount[i] = 0;
    }
    for (uint32_t w = 0; w < words; ++w)
        m_dirty[w].store(0, std::memory_order_relaxed);
    m_pending.store(false, std::memory_order_release);
}

void CControlHandoff::post(uint32_t slot, float value)
{
    if (slot >= m_slotCount)
        return;
    // Only this thread posts, so the count needs no read-modify-write.
    const uint32_t count = countOf(m_posted[slot].load(std::memory_order_relaxed)) + 1;
    // Slot 70 is bit 6 of word 1.
    const uint64_t bit = uint64_t{1} << (slot % kSlotsPerWord);
    m_posted[slot].store(cell(value, count), std::memory_order_relaxed);
    m_published[slot].store(cell(value, count), std::memory_order_relaxed);
    // The release order makes the value stored above visible to a drain that finds this bit.
    m_dirty[slot / kSlotsPerWord].fetch_or(bit, std::memory_order_release);
    m_pending.store(true, std::memory_order_release);
}

void CControlHandoff::publish(uint32_t slot, float value)
{
    if (slot >= m_slotCount)
        return;
    // A failed exchange reloads the cell, so the loop sees a post that came in between and gives
    // up.
    const uint32_t taken = m_takenCount[slot];
    uint64_t current = m_published[slot].load(std::memory_order_relaxed);
    // A newer post stands until the owner has taken it.
    while (countOf(current) == taken)
        if (m_published[slot].compare_exchange_weak(current, cell(value, taken),
                                                    std::memory_order_relaxed))
            return;
}
