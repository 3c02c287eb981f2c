#pragma once

#include "platform/vstgui/CHeadlessTimerScheduler.h"
#include "platform/vstgui/IPlatformFrame.h"

#include <vector>

// A frame's platform without a window: it notes the redraw requests and runs timers on a clock
// that the caller moves on.
namespace VSTGUI
{

class CHeadlessPlatformFrame final : public IPlatformFrame
{
public:
    void invalidRect(const CRect& rect) override { m_redrawRequests.push_back(rect); }
    std::unique_ptr<IPlatformTimer> createTimer(std::function<void()> fire) override
    {
        return m_timers.createTimer(std::move(fire));
    }

    // Every rect asked for since the last clear, in order.
    const std::vector<CRect>& getRedrawRequests() const { return m_redrawRequests; }
    void clearRedrawRequests() { m_redrawRequests.clear(); }

    CHeadlessTimerScheduler& getTimers() { return m_timers; }

private:
    std::vector<CRect> m_redrawRequests;
    CHeadlessTimerScheduler m_timers;
};

} // namespace VSTGUI
