#pragma once

#include "platform/vstgui/CRect.h"
#include "platform/vstgui/IPlatformTimer.h"

#include <functional>
#include <memory>

// What a frame needs from the window system: a redraw request and timers. Input goes the other
// way, through the frame's platformOn... entry points.
namespace VSTGUI
{
class CFrame;

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;
    // rect (frame coordinates) needs redrawing; the window answers later by calling
    // CFrame::drawInvalid.
    virtual void invalidRect(const CRect& rect) = 0;
    // A stopped timer that calls fire once started.
    virtual std::unique_ptr<IPlatformTimer> createTimer(std::function<void()> fire) = 0;
    // The frame this platform serves, from its construction; null once it is going.
    virtual void setFrame(CFrame* frame) {}
    // The frame took a new size (points); a window follows it.
    virtual void frameSizeChanged(const CRect& size) {}
};

} // namespace VSTGUI
