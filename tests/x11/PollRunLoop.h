#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <vector>

// A host's run loop on poll: the plug-in's descriptors and timers, run for a while on the
// test's thread, counting what is registered.
namespace korvane::test
{

class PollRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Handles descriptors and timers for ms.
    void runFor(int ms);

    size_t eventHandlerCount() const { return m_handlers.size(); }
    size_t timerCount() const { return m_timers.size(); }
    // Intervals of the timers registered now.
    std::vector<uint64_t> timerIntervals() const;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    std::vector<Handler> m_handlers;
    std::vector<Timer> m_timers;
};

} // namespace korvane::test
