/*
 * Runs descriptors and timers on the calling thread: registration fills two lists, and runFor
 * sleeps in poll until a descriptor is ready, a timer is due or the time is up, then makes the
 * calls. Callbacks may change both lists, so runFor walks copies and looks entries up again. Each
 * registration holds one reference on its handler until the matching unregistration.
 */
#include "x11/PollRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace korvane::test
{
using namespace Steinberg;

tresult PLUGIN_API PollRunLoop::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IRunLoop)
    QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API PollRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    m_handlers.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [&](const Handler& h) { return h.handler == handler; });
    if (it == m_handlers.end())
        return kResultFalse;
    // The entry leaves the list before the release, which may destroy the handler. One call
    // removes one entry, so a handler registered for two descriptors needs two.
    m_handlers.erase(it);
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
{
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval(ms);
    // The first call is due one full interval after registration, not at once.
    m_timers.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API PollRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& t) { return t.handler == handler; });
    if (it == m_timers.end())
        return kResultFalse;
    m_timers.erase(it);
    handler->release();
    return kResultTrue;
}

std::vector<uint64_t> PollRunLoop::timerIntervals() const
{
    std::vector<uint64_t> out;
    for (const Timer& t : m_timers)
        out.push_back(static_cast<uint64_t>(t.interval.count()));
    return out;
}

void PollRunLoop::runFor(int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        auto wakeAt = deadline;
        for (const Timer& t : m_timers)
            wakeAt = std::min(wakeAt, t.due);
        std::vector<pollfd> fds;
        for (const Handler& h : m_handlers)
            fds.push_back({h.fd, POLLIN, 0});
        // Rounded up, so 0.4 ms waits 1 ms instead of spinning on 0. A timer 3 ms overdue gives
        // -3, which is raised to 0 because poll takes a negative timeout as no limit.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(wait.count(), 0)));
        // Handlers may unregister themselves or each other: each is looked up before its call.
        for (const pollfd& p : fds)
        {
            // Errors and hang-ups count too: poll reports them without being asked.
            if (p.revents == 0)
                continue;
            const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                         [&](const Handler& h) { return h.fd == p.fd; });
            if (it != m_handlers.end())
                it->handler->onFDIsSet(p.fd);
        }
        const auto later = Clock::now();
        // Collected first, because onTimer may register or unregister timers and so invalidate a
        // loop over m_timers.
        std::vector<Linux::ITimerHandler*> due;
        for (Timer& t : m_timers)
        {
            if (t.due <= later)
            {
                due.push_back(t.handler);
                // Keeps the rhythm when slightly late and merges missed ticks when very late. With
                // a 50 ms interval due at 100, running at 120 gives 150, but running at 230 gives
                // 230: one catch-up call in place of two.
                t.due = std::max(t.due + t.interval, later);
            }
        }
        for (Linux::ITimerHandler* handler : due)
        {
            const bool live = std::any_of(m_timers.begin(), m_timers.end(),
                                          [&](const Timer& t) { return t.handler == handler; });
            if (live)
                handler->onTimer();
        }
    }
}

} // namespace korvane::test
