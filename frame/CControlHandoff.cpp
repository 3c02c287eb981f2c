#include "frame/CControlHandoff.h"

void CControlHandoff::resize(uint32_t slotCount)
{
    m_slotCount = slotCount;
    m_published = std::make_unique<std::atomic<float>[]>(slotCount);
    m_posted = std::make_unique<std::atomic<float>[]>(slotCount);
    const uint32_t words = (slotCount + kSlotsPerWord - 1) / kSlotsPerWord;
    m_dirty = std::make_unique<std::atomic<uint64_t>[]>(words);
    for (uint32_t i = 0; i < slotCount; ++i)
    {
        m_published[i].store(0.0f, std::memory_order_relaxed);
        m_posted[i].store(0.0f, std::memory_order_relaxed);
    }
    for (uint32_t w = 0; w < words; ++w)
        m_dirty[w].store(0, std::memory_order_relaxed);
    m_pending.store(false, std::memory_order_release);
}

void CControlHandoff::post(uint32_t slot, float value)
{
    if (slot >= m_slotCount)
        return;
    m_posted[slot].store(value, std::memory_order_relaxed);
    m_published[slot].store(value, std::memory_order_relaxed);
    m_dirty[slot / kSlotsPerWord].fetch_or(uint64_t{1} << (slot % kSlotsPerWord),
                                           std::memory_order_release);
    m_pending.store(true, std::memory_order_release);
}
