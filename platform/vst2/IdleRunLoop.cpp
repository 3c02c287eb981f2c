/*
 * Turns the host's periodic idle call into descriptor and timer callbacks. Registration fills two
 * vectors whose entries hold a reference to their handler; idle() polls the descriptors first,
 * then fires the timers that are due. Callbacks may register or unregister handlers in mid-turn,
 * so both passes walk a snapshot, m_ready or m_due, and check that an entry still exists before
 * calling it. Nothing here locks, so calls must come from one thread.
 */
#include "platform/vst2/IdleRunLoop.h"

#include <algorithm>

namespace korvane::vst2
{

using namespace Steinberg;

namespace
{
// A timer asked for 0 ms still waits for the next turn.
constexpr auto kShortestInterval = std::chrono::milliseconds(1);

template <typename List, typename HandlerType>
auto findHandler(List& list, const HandlerType* handler)
{
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& entry) { return entry.handler == handler; });
}

template <typename List, typename HandlerType>
tresult eraseHandler(List& list, const HandlerType* handler)
{
    const auto it = findHandler(list, handler);
    if (it == list.end())
        return kResultFalse;
    list.erase(it);
    return kResultTrue;
}
} // namespace

tresult PLUGIN_API IdleRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API IdleRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    // poll() ignores negative descriptors, so a handler registered with one would never be called.
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    if (findHandler(m_handlers, handler) != m_handlers.end())
        return kResultFalse;
    m_handlers.push_back({IPtr<Linux::IEventHandler>(handler), fd});
    return kResultTrue;
}

tresult PLUGIN_API IdleRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    return eraseHandler(m_handlers, handler);
}

tresult PLUGIN_API IdleRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval ms)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // One entry per handler: eraseHandler removes only the first match, so a second would outlive
    // unregisterTimer.
    if (isRegistered(handler))
        return kResultFalse;
    const Clock::duration interval =
        std::max<Clock::duration>(std::chrono::milliseconds(ms), kShortestInterval);
    m_timers.push_back({IPtr<Linux::ITimerHandler>(handler), interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API IdleRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    return eraseHandler(m_timers, handler);
}

bool IdleRunLoop::isRegistered(const Linux::ITimerHandler* handler) const
{
    return findHandler(m_timers, handler) != m_timers.end();
}

void IdleRunLoop::idle()
{
    handleDescriptors();
    fireTimers();
}

void IdleRunLoop::handleDescriptors()
{
    if (m_handlers.empty())
        return;
    m_ready.clear();
    for (const Handler& h : m_handlers)
        m_ready.push_back({h.fd, POLLIN, 0});
    // Zero means nothing is ready and -1 an error; either ends this pass, and the timers still
    // run.
    if (::poll(m_ready.data(), m_ready.size(), 0) <= 0)
        return;
    for (const pollfd& p : m_ready)
    {
        // Also lets POLLERR and POLLHUP through, which poll() reports without being asked.
        if (p.revents == 0)
            continue;
        // A handler may unregister itself or another: each is looked up before its call and
        // held through it.
        const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                     [&](const Handler& h) { return h.fd == p.fd; });
        if (it == m_handlers.end())
            continue;
        const IPtr<Linux::IEventHandler> hold = it->handler;
        hold->onFDIsSet(p.fd);
    }
}

void IdleRunLoop::fireTimers()
{
    if (m_timers.empty())
        return;
    const Clock::time_point now = Clock::now();
    m_due.clear();
    // Missed periods collapse into one call: with a 10 ms interval, due at 100 and now at 135, the
    // next due time is max(110, 135) = 135.
    for (Timer& t : m_timers)
    {
        if (t.due > now)
            continue;
        m_due.push_back(t.handler);
        // A host idling slower than the timer fires it once a turn, never in a burst.
        t.due = std::max(t.due + t.interval, now);
    }
    for (const IPtr<Linux::ITimerHandler>& handler : m_due)
    {
        // An earlier callback may have unregistered this one; m_due keeps the object alive, but it
        // must no longer be called.
        if (isRegistered(handler))
            handler->onTimer();
    }
    // Drops the references now, or an unregistered handler would stay alive until a later pass.
    m_due.clear();
}

} // namespace korvane::vst2
