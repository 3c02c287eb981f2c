/*
 * Sets up and fills a lock-free mailbox: post() stores the value, then marks its slot's bit, then
 * raises the pending flag, and a drainer reads them in reverse.
 */
#include "platform/vst2/ValueMailbox.h"

#include <algorithm>

namespace korvane::vst2
{

void ValueMailbox::resize(uint32_t slotCount)
{
    m_slotCount = slotCount;
    m_pending.store(false);
    // Rounds up: 65 slots need (65 + 63) / 64 = 2 words. One is allocated even for no slots.
    const uint32_t words = std::max<uint32_t>((slotCount + kSlotsPerWord - 1) / kSlotsPerWord, 1);
    m_values.reset(new std::atomic<double>[std::max<uint32_t>(slotCount, 1)]);
    m_dirty.reset(new std::atomic<uint64_t>[words]);
    for (uint32_t i = 0; i < slotCount; ++i)
        m_values[i].store(0.0, std::memory_order_relaxed);
    for (uint32_t w = 0; w < words; ++w)
        m_dirty[w].store(0, std::memory_order_relaxed);
}

void ValueMailbox::post(uint32_t slot, double value)
{
    if (slot >= m_slotCount)
        return;
    m_values[slot].store(value, std::memory_order_relaxed);
    // Release: whoever sees the bit sees this value or a newer one.
    m_dirty[slot / kSlotsPerWord].fetch_or(uint64_t{1} << (slot % kSlotsPerWord),
                                           std::memory_order_release);
    // Raised last: a drainer that sees the flag also finds the bit.
    m_pending.store(true, std::memory_order_release);
}

} // namespace korvane::vst2
