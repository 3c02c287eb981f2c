#pragma once

#include <algorithm>
#include <cstddef>

// Entry of a fixed table indexed by a control value. The index is limited to the table,
// whatever a state stream, a bank record or the host wrote into the control.
template <typename T, std::size_t N>
const T& tableEntry(const T (&table)[N], long long index)
{
    return table[std::clamp<long long>(index, 0, static_cast<long long>(N) - 1)];
}
