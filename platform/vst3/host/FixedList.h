#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvane::vst3host
{

// Items in a room sized before processing: adding, reading and clearing allocate nothing.
template <typename Item>
class FixedList
{
public:
    // Before processing: room for this many items; empties the list.
    void setCapacity(Steinberg::int32 capacity)
    {
        m_items.assign(static_cast<std::size_t>(std::max(capacity, 0)), Item{});
        m_count = 0;
    }
    void clear() { m_count = 0; }
    Steinberg::int32 size() const { return m_count; }
    // Null outside the items.
    Item* at(Steinberg::int32 index)
    {
        return index >= 0 && index < m_count ? &m_items[static_cast<std::size_t>(index)] : nullptr;
    }
    // Puts the item before the one at index (0 to size), or refuses it when the room is full.
    bool insert(Steinberg::int32 index, const Item& item)
    {
        if (static_cast<std::size_t>(m_count) == m_items.size())
            return false;
        const auto first = m_items.begin() + index;
        std::move_backward(first, m_items.begin() + m_count, m_items.begin() + m_count + 1);
        *first = item;
        ++m_count;
        return true;
    }

private:
    std::vector<Item> m_items; // sized to the capacity
    Steinberg::int32 m_count = 0;
};

} // namespace korvane::vst3host
