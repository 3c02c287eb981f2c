#pragma once

#include "platform/vstgui/x11/IX11RunLoop.h"

#include <memory>

// The run loop for a host that offers none: a thread of ours waits for the descriptors and the
// timers' deadlines and only posts to the UI side (glib's default main context, which toolkit
// hosts on Linux run on their UI thread); the handlers run there, never on the thread. With no
// one running that context, nothing is handled.
namespace VSTGUI::X11
{

class CThreadRunLoop final : public IRunLoop
{
public:
    CThreadRunLoop();
    ~CThreadRunLoop() override;
    CThreadRunLoop(const CThreadRunLoop&) = delete;
    CThreadRunLoop& operator=(const CThreadRunLoop&) = delete;

    bool registerEventHandler(IEventHandler* handler, int fd) override;
    void unregisterEventHandler(IEventHandler* handler) override;
    bool registerTimer(ITimerHandler* handler, uint64_t intervalMs) override;
    void unregisterTimer(ITimerHandler* handler) override;

    // Runs what is due now on the calling (UI) thread.
    void dispatch();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace VSTGUI::X11
