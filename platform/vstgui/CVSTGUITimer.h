#pragma once

#include "platform/vstgui/IPlatformTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

// A repeating timer on the UI thread. One made for a frame runs on that frame's platform; one
// made without a frame (or for a frame without a platform) runs on the shared headless
// scheduler, which only a test or tool moves on. Destroying the timer stops it.
namespace VSTGUI
{
class CFrame;

class CVSTGUITimer
{
public:
    using Callback = std::function<void(CVSTGUITimer*)>;

    CVSTGUITimer(Callback callback, uint32_t intervalMs, bool doStart = true);
    CVSTGUITimer(CFrame& frame, Callback callback, uint32_t intervalMs, bool doStart = true);
    ~CVSTGUITimer();
    CVSTGUITimer(const CVSTGUITimer&) = delete;
    CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

    // Starts the period afresh, also when already running.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Takes effect at once on a running timer, counting from now.
    void setFireTime(uint32_t intervalMs);
    uint32_t getFireTime() const { return m_intervalMs; }

private:
    void fire();

    Callback m_callback;
    uint32_t m_intervalMs;
    bool m_running = false;
    std::unique_ptr<IPlatformTimer> m_platformTimer;
};

} // namespace VSTGUI
