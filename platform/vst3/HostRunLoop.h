#pragma once

// The host's run loop (the Linux IRunLoop its plug frame offers) as the toolkit's X11 run loop:
// each toolkit handler gets a host-side handler object of its own, registered while the
// toolkit's is. Whatever is still registered when this goes is unregistered then.

#include "platform/vstgui/x11/IX11RunLoop.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <map>

namespace Steinberg::Vst
{

class HostRunLoop final : public VSTGUI::X11::IRunLoop
{
public:
    explicit HostRunLoop(Linux::IRunLoop* hostRunLoop);
    ~HostRunLoop() override;

    bool registerEventHandler(VSTGUI::X11::IEventHandler* handler, int fd) override;
    void unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(VSTGUI::X11::ITimerHandler* handler, uint64_t intervalMs) override;
    void unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

private:
    class EventHandler;
    class TimerHandler;

    IPtr<Linux::IRunLoop> m_host;
    std::map<VSTGUI::X11::IEventHandler*, IPtr<EventHandler>> m_eventHandlers;
    std::map<VSTGUI::X11::ITimerHandler*, IPtr<TimerHandler>> m_timers;
};

} // namespace Steinberg::Vst
