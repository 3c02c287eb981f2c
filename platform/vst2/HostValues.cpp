/*
 * Keeps each parameter as one atomic word, float bits in the low half and the waiting flag above,
 * so a reader never pairs one value with another's flag. A host's set marks its word waiting and
 * raises m_anyWaiting, which lets takeWaiting scan. settle and follow store unmarked words.
 */
#include "platform/vst2/HostValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvane::vst2
{

static_assert(std::atomic<uint64_t>::is_always_lock_free);

// Waiting, 0.5f (bits 0x3F000000) packs to 0x13F000000.
uint64_t HostValues::pack(float value, bool waiting)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits | (waiting ? kWaiting : 0);
}

float HostValues::valueOf(uint64_t word)
{
    // The narrowing drops the waiting flag.
    const auto bits = static_cast<uint32_t>(word);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void HostValues::resize(uint32_t count)
{
    m_count = count;
    m_words.reset(new std::atomic<uint64_t>[std::max<uint32_t>(count, 1)]);
    for (uint32_t i = 0; i < count; ++i)
        m_words[i].store(pack(0.0f, false), std::memory_order_relaxed);
    m_anyWaiting.store(false);
}

void HostValues::set(uint32_t index, float value)
{
    if (index >= m_count)
        return;
    // Word before flag: otherwise takeWaiting could clear the flag, scan past the old word and
    // leave this value waiting until a later set.
    m_words[index].store(pack(value, true), std::memory_order_release);
    m_anyWaiting.store(true, std::memory_order_release);
}

void HostValues::settle(uint32_t index, float value)
{
    if (index < m_count)
        m_words[index].store(pack(value, false), std::memory_order_release);
}

float HostValues::get(uint32_t index) const
{
    return index < m_count ? valueOf(m_words[index].load(std::memory_order_acquire)) : 0.0f;
}

void HostValues::follow(uint32_t index, double controllerValue)
{
    // NaN must stop here, as std::clamp would pass it through.
    if (index >= m_count || !std::isfinite(controllerValue))
        return;
    const uint64_t wanted = pack(static_cast<float>(std::clamp(controllerValue, 0.0, 1.0)), false);
    uint64_t word = m_words[index].load(std::memory_order_acquire);
    // Only the UI thread clears the flag: a value set or settled meanwhile fails the exchange
    // and stays (a settled one reaches the controller next, and is followed then).
    if ((word & kWaiting) == 0 && word != wanted)
        m_words[index].compare_exchange_strong(word, wanted, std::memory_order_acq_rel);
}

} // namespace korvane::vst2
