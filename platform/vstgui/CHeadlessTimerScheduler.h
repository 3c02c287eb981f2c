#pragma once

#include "platform/vstgui/IPlatformTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

// Timers on a clock that moves only when told to, for tests and tools without a window. The
// timers it makes stay safe to use and destroy after the scheduler is gone.
namespace VSTGUI
{

class CHeadlessTimerScheduler
{
public:
    CHeadlessTimerScheduler();
    ~CHeadlessTimerScheduler();
    CHeadlessTimerScheduler(const CHeadlessTimerScheduler&) = delete;
    CHeadlessTimerScheduler& operator=(const CHeadlessTimerScheduler&) = delete;

    // The scheduler of timers made without a frame.
    static CHeadlessTimerScheduler& shared();

    std::unique_ptr<IPlatformTimer> createTimer(std::function<void()> fire);
    // Moves the clock on by ms, firing every timer that falls due on the way, in time order
    // (a timer due twice fires twice).
    void advance(uint32_t ms);
    uint64_t nowMs() const;

private:
    class Timer;
    struct Entry;
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace VSTGUI
