#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// The inputs a derived value was last worked out from, kept bit for bit, so that per-sample
// code can skip the derivation (a tan, a pow, a cos) while none of them changed. Bits rather
// than values: +0 and -0 may derive differently, and a NaN must match itself.
template <std::size_t N>
class CInputMemo
{
public:
    // True, and remembers the inputs, when they differ from the last ones or none are known.
    bool changed(const std::array<double, N>& inputs)
    {
        if (m_known && matches(inputs))
            return false;
        for (std::size_t k = 0; k < N; ++k)
            m_bits[k] = std::bit_cast<uint64_t>(inputs[k]);
        m_known = true;
        return true;
    }

    // changed() for a caller that knows every input but the first is as it was last time:
    // one comparison. Unknown inputs stay unknown (and the answer is true).
    bool firstChanged(double first)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(first);
        if (m_known && bits == m_bits[0])
            return false;
        m_bits[0] = bits;
        return true;
    }

    // The next changed() answers true whatever its inputs (after a change the memo cannot see).
    void forget() { m_known = false; }

private:
    bool matches(const std::array<double, N>& inputs) const
    {
        for (std::size_t k = 0; k < N; ++k)
            if (std::bit_cast<uint64_t>(inputs[k]) != m_bits[k])
                return false;
        return true;
    }

    std::array<uint64_t, N> m_bits{};
    bool m_known = false;
};
