#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A fixed-size queue between one producer thread and one consumer thread; neither ever waits
// or allocates. Several producers may share it when they push under one mutex.
template <typename T, std::size_t N>
class CSpscRing final
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "the capacity is a power of two");

public:
    // Producer: false when the queue is full (the item is not taken).
    bool push(const T& item)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) == N)
            return false;
        m_items[head % N] = item;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer: false when the queue is empty.
    bool pop(T& item)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (m_head.load(std::memory_order_acquire) == tail)
            return false;
        item = m_items[tail % N];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool empty() const
    {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }

private:
    std::array<T, N> m_items{};
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};
