#pragma once

// The run loop a VST 2 host offers without knowing it: it calls effEditIdle on its UI thread
// many times a second, and each call handles what is ready then. Descriptors are polled without
// waiting and their handlers called; timers that are due fire once. Everything stays on the
// host's UI thread, with no event loop of our own.

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace korvane::vst2
{

class IdleRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    IdleRunLoop() = default;
    // Handlers still registered are released.
    ~IdleRunLoop() = default;
    IdleRunLoop(const IdleRunLoop&) = delete;
    IdleRunLoop& operator=(const IdleRunLoop&) = delete;

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // One turn (UI thread, from effEditIdle): readable descriptors, then due timers.
    void idle();

    std::size_t eventHandlerCount() const { return m_handlers.size(); }
    std::size_t timerCount() const { return m_timers.size(); }

    // Owned by the editor that offers it: no reference count.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    void handleDescriptors();
    void fireTimers();
    bool isRegistered(const Steinberg::Linux::ITimerHandler* handler) const;

    std::vector<Handler> m_handlers;
    std::vector<Timer> m_timers;
    // Reused from turn to turn.
    std::vector<pollfd> m_ready;
    std::vector<Steinberg::IPtr<Steinberg::Linux::ITimerHandler>> m_due;
};

} // namespace korvane::vst2
