/*
 * Forwards descriptor and timer callbacks from the host to toolkit handlers through small
 * reference-counted adapters. A registration creates an adapter, offers it to the host and, once
 * the host accepts, records it in a map keyed by the toolkit handler. Unregistering finds the
 * adapter by that key, cuts its link to the toolkit and then withdraws it from the host.
 */
#include "platform/vst3/HostRunLoop.h"

#include "base/source/fobject.h"

namespace Steinberg::Vst
{

class HostRunLoop::EventHandler final : public FObject, public Linux::IEventHandler
{
public:
    explicit EventHandler(VSTGUI::X11::IEventHandler* target) : m_target(target) {}
    // Cleared on unregistering, for a host that calls once more.
    void detach() { m_target = nullptr; }
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) SMTG_OVERRIDE
    {
        // Held: the handler may unregister itself.
        IPtr<EventHandler> hold(this);
        if (m_target)
            m_target->onFDIsSet(fd);
    }

    OBJ_METHODS(EventHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    // Borrowed, not owned; null once detached, after which a call from the host does nothing.
    VSTGUI::X11::IEventHandler* m_target;
};

class HostRunLoop::TimerHandler final : public FObject, public Linux::ITimerHandler
{
public:
    explicit TimerHandler(VSTGUI::X11::ITimerHandler* target) : m_target(target) {}
    void detach() { m_target = nullptr; }
    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        // If the callback unregisters this timer, the map's reference goes while onTimer is still
        // running; this one keeps the object alive until the call returns.
        IPtr<TimerHandler> hold(this);
        if (m_target)
            m_target->onTimer();
    }

    OBJ_METHODS(TimerHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    VSTGUI::X11::ITimerHandler* m_target;
};

HostRunLoop::HostRunLoop(Linux::IRunLoop* hostRunLoop) : m_host(hostRunLoop) {}

HostRunLoop::~HostRunLoop()
{
    // Unregistering erases the entry, so the loop takes begin() afresh each time and ends when the
    // map is empty.
    while (!m_timers.empty())
        unregisterTimer(m_timers.begin()->first);
    while (!m_eventHandlers.empty())
        unregisterEventHandler(m_eventHandlers.begin()->first);
}

bool HostRunLoop::registerEventHandler(VSTGUI::X11::IEventHandler* handler, int fd)
{
    if (handler == nullptr || m_eventHandlers.count(handler))
        return false;
    // owned() takes over the reference from new, so this function's hold on the adapter ends on
    // return if the host refuses it.
    auto host = owned(new EventHandler(handler));
    if (m_host->registerEventHandler(host, fd) != kResultTrue)
        return false;
    m_eventHandlers.emplace(handler, host);
    return true;
}

void HostRunLoop::unregisterEventHandler(VSTGUI::X11::IEventHandler* handler)
{
    const auto it = m_eventHandlers.find(handler);
    if (it == m_eventHandlers.end())
        return;
    // This copy keeps the adapter alive after the erase drops the map's reference. With the entry
    // gone before the host is called, a nested call for the same handler finds nothing and
    // returns.
    const IPtr<EventHandler> host = it->second;
    m_eventHandlers.erase(it);
    host->detach();
    m_host->unregisterEventHandler(host);
}

bool HostRunLoop::registerTimer(VSTGUI::X11::ITimerHandler* handler, uint64_t intervalMs)
{
    if (handler == nullptr || m_timers.count(handler))
        return false;
    auto host = owned(new TimerHandler(handler));
    if (m_host->registerTimer(host, intervalMs) != kResultTrue)
        return false;
    m_timers.emplace(handler, host);
    return true;
}

void HostRunLoop::unregisterTimer(VSTGUI::X11::ITimerHandler* handler)
{
    const auto it = m_timers.find(handler);
    if (it == m_timers.end())
        return;
    const IPtr<TimerHandler> host = it->second;
    m_timers.erase(it);
    host->detach();
    m_host->unregisterTimer(host);
}

} // namespace Steinberg::Vst
