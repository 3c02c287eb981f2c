/*
 * Forwards the ticks of a platform timer to a callback. Construction picks the timer's source, and
 * either way its ticks arrive in fire; start and stop drive it and keep m_running in step, which
 * setFireTime reads to decide whether to restart.
 */
#include "platform/vstgui/CVSTGUITimer.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CHeadlessTimerScheduler.h"

namespace VSTGUI
{

CVSTGUITimer::CVSTGUITimer(Callback callback, uint32_t intervalMs, bool doStart)
    : m_callback(std::move(callback)), m_intervalMs(intervalMs),
      m_platformTimer(CHeadlessTimerScheduler::shared().createTimer([this] { fire(); }))
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(CFrame& frame, Callback callback, uint32_t intervalMs, bool doStart)
    : m_callback(std::move(callback)), m_intervalMs(intervalMs)
{
    IPlatformFrame* platform = frame.getPlatformFrame();
    m_platformTimer = platform ? platform->createTimer([this] { fire(); })
                               : CHeadlessTimerScheduler::shared().createTimer([this] { fire(); });
    if (doStart)
        start();
}

// m_platformTimer is declared last and so destroyed first, while the callback that fire reads
// still exists.
CVSTGUITimer::~CVSTGUITimer() = default;

void CVSTGUITimer::start()
{
    m_platformTimer->start(m_intervalMs);
    m_running = true;
}

void CVSTGUITimer::stop()
{
    m_platformTimer->stop();
    m_running = false;
}

void CVSTGUITimer::setFireTime(uint32_t intervalMs)
{
    m_intervalMs = intervalMs;
    // A stopped timer only keeps the interval for its next start.
    if (m_running)
        start();
}

void CVSTGUITimer::fire()
{
    // A copy, because the callback may destroy this timer and the function with it.
    const Callback callback = m_callback;
    if (callback)
        callback(this);
}

} // namespace VSTGUI
