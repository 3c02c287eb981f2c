#pragma once

#include <cstdint>

// The UI thread's event loop as a window on X11 needs it: a file descriptor to watch and
// repeating timers. A plug-in view gets one from its host; without one, a loop of our own posts
// to the UI side. Handlers are called on the UI thread only.
namespace VSTGUI::X11
{

class IEventHandler
{
public:
    virtual ~IEventHandler() = default;
    // The descriptor is readable (or closed).
    virtual void onFDIsSet(int fd) = 0;
};

class ITimerHandler
{
public:
    virtual ~ITimerHandler() = default;
    virtual void onTimer() = 0;
};

class IRunLoop
{
public:
    virtual ~IRunLoop() = default;
    virtual bool registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual void unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(ITimerHandler* handler, uint64_t intervalMs) = 0;
    virtual void unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace VSTGUI::X11
