#pragma once

#include "frame/IParamUpdateQueue.h"

#include <vector>

// One control's scripted automation over a block, read by the frame once per frame
// (CPlugIn::applyQueuedAutomation), like the VST 3 queue: a value is reported at each of its
// points and nowhere else.
class ScriptedAutomationQueue final : public IParamUpdateQueue
{
public:
    explicit ScriptedAutomationQueue(uint32_t position) : m_position(position)
    {
        m_points.reserve(8);
    }

    // Between blocks: offsets in time order; at one offset the last value wins.
    void clear()
    {
        m_points.clear();
        m_next = 0;
        m_frame = 0;
    }
    void add(uint32_t offset, double value) { m_points.push_back({offset, value}); }
    bool empty() const { return m_points.empty(); }

    uint32_t getParameterIndex() override { return m_position; }

    bool getValueAtOffset(int32_t offset, double* value) override
    {
        m_frame = offset < 0 ? 0 : static_cast<uint32_t>(offset);
        return getNextValue(value);
    }

    bool getNextValue(double* value) override
    {
        const uint32_t frame = m_frame++;
        bool found = false;
        for (; m_next < m_points.size() && m_points[m_next].offset <= frame; ++m_next)
            if (m_points[m_next].offset == frame && value)
            {
                *value = m_points[m_next].value;
                found = true;
            }
        return found;
    }

private:
    struct Point
    {
        uint32_t offset;
        double value;
    };

    uint32_t m_position;
    std::vector<Point> m_points;
    std::size_t m_next = 0;
    uint32_t m_frame = 0;
};
