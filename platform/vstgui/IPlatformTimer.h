#pragma once

#include <cstdint>

// A repeating timer of the window system, calling back on the UI thread. It may outlive the
// platform that made it; it then never fires again.
namespace VSTGUI
{

class IPlatformTimer
{
public:
    virtual ~IPlatformTimer() = default;
    // Fires every intervalMs from now on; a running timer restarts its period.
    virtual void start(uint32_t intervalMs) = 0;
    virtual void stop() = 0;
};

} // namespace VSTGUI
