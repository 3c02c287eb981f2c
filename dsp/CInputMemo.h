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
        std::array<uint64_t, N> bits;
        bool same = m_known;
        for (std::size_t k = 0; k < N; ++k)
        {
            bits[k] = std::bit_cast<uint64_t>(inputs[k]);
            same &= bits[k] == m_bits[k];
        }
        if (same)
            return false;
        m_bits = bits;
        m_known = true;
        return true;
    }

    // The next changed() answers true whatever its inputs (after a change the memo cannot see).
    void forget() { m_known = false; }

private:
    std::array<uint64_t, N> m_bits{};
    bool m_known = false;
};
