/*
 * Splits the work between a thread that sleeps in poll and a dispatch on the UI side that calls
 * the handlers, both working on one state under its mutex. The thread collects the descriptors and
 * the nearest deadline, waits without the lock, and when something is ready attaches one glib
 * source and blocks until a dispatch has finished. Registering writes to an eventfd, so that the
 * thread starts a new wait with the new entry. The thread and each posted source hold the state by
 * shared pointer, so a source that runs after the loop is gone finds valid, empty maps.
 */
#include "platform/vstgui/x11/CThreadRunLoop.h"

#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace VSTGUI::X11
{
namespace
{
using Clock = std::chrono::steady_clock;

struct TimerEntry
{
    std::chrono::milliseconds interval;
    Clock::time_point due;
};
} // namespace

struct CThreadRunLoop::State
{
    std::mutex mutex;
    std::condition_variable dispatched;
    std::map<IEventHandler*, int> handlers;
    std::map<ITimerHandler*, TimerEntry> timers;
    int wakeFd = -1;
    bool posted = false;
    bool stopping = false;
    std::thread thread;

    void wake() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
    }
    void run(const std::shared_ptr<State>& self);
    void dispatch();
};

namespace
{
gboolean dispatchOnUiSide(gpointer data)
{
    (*static_cast<std::shared_ptr<CThreadRunLoop::State>*>(data))->dispatch();
    return G_SOURCE_REMOVE;
}

// Glib calls this when it drops the source, whether or not the source ever ran, so the reference
// to the state is released either way.
void releaseState(gpointer data)
{
    delete static_cast<std::shared_ptr<CThreadRunLoop::State>*>(data);
}
} // namespace

void CThreadRunLoop::State::run(const std::shared_ptr<State>& self)
{
    // Held throughout except during poll and the wait for dispatch, so the maps and flags are read
    // consistently.
    std::unique_lock lock(mutex);
    while (!stopping)
    {
        std::vector<pollfd> fds{{wakeFd, POLLIN, 0}};
        for (const auto& [handler, fd] : handlers)
            fds.push_back({fd, POLLIN, 0});
        // Without timers, poll waits with no limit until a descriptor or wake() ends it.
        int timeoutMs = -1;
        const auto now = Clock::now();
        for (const auto& [handler, timer] : timers)
        {
            // Rounded up: with 0.4 ms left, 0 would make poll return early and spin, while 1 waits
            // past the deadline. A deadline already passed gives 0.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(timer.due - now);
            const int ms = static_cast<int>(std::max<int64_t>(wait.count(), 0));
            timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
        }
        lock.unlock();
        ::poll(fds.data(), fds.size(), timeoutMs);
        // One read resets the eventfd's counter, however many wakes were written; left unread, it
        // would end every later poll at once.
        if (fds[0].revents & POLLIN)
        {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd, &count, sizeof(count));
        }
        lock.lock();
        // Starts after entry 0, the wake descriptor: a mere wake leads back to the top to rebuild
        // the wait.
        const bool fdReady =
            std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents != 0; });
        const auto later = Clock::now();
        const bool timerDue = std::any_of(timers.begin(), timers.end(),
                                          [&](const auto& t) { return t.second.due <= later; });
        if (stopping || (!fdReady && !timerDue))
            continue;
        // Posted once; the thread waits until the UI side has run it, so a readable descriptor
        // does not post again and again.
        posted = true;
        // A source attached, never an invoke: glib would run an invoke on this thread when no
        // one owns the context.
        GSource* source = g_idle_source_new();
        // An idle source starts at a lower priority, where busier sources could hold up timers and
        // events.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, dispatchOnUiSide, new std::shared_ptr<State>(self),
                              releaseState);
        g_source_attach(source, nullptr);
        g_source_unref(source);
        dispatched.wait(lock, [this] { return !posted || stopping; });
    }
}

// Polls again without waiting, because handlers and readiness may have changed since the thread
// posted.
void CThreadRunLoop::State::dispatch()
{
    std::unique_lock lock(mutex);
    std::vector<pollfd> fds;
    std::vector<IEventHandler*> ready;
    for (const auto& [handler, fd] : handlers)
        fds.push_back({fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 0);
    // Matches the poll results to the handlers by position; this holds because the map cannot
    // change while the lock is held.
    size_t i = 0;
    for (const auto& [handler, fd] : handlers)
    {
        if (fds[i++].revents != 0)
            ready.push_back(handler);
    }
    std::vector<ITimerHandler*> due;
    const auto now = Clock::now();
    for (auto& [handler, timer] : timers)
    {
        if (timer.due > now)
            continue;
        due.push_back(handler);
        // Keeps the rhythm, but drops missed ticks. With due 100 and interval 10, a run at 103
        // gives 110; a run at 135 gives 135, one catch-up call instead of three.
        timer.due = std::max(timer.due + timer.interval, now);
    }
    lock.unlock();
    // A handler may unregister another: each is checked again before its call.
    for (IEventHandler* handler : ready)
    {
        // The lock is let go before each call, since a handler may register or unregister and the
        // mutex is not recursive.
        lock.lock();
        const auto it = handlers.find(handler);
        const int fd = it == handlers.end() ? -1 : it->second;
        lock.unlock();
        if (fd >= 0)
            handler->onFDIsSet(fd);
    }
    for (ITimerHandler* handler : due)
    {
        lock.lock();
        const bool live = timers.count(handler) != 0;
        lock.unlock();
        if (live)
            handler->onTimer();
    }
    lock.lock();
    // Lets the thread go on to its next wait, now that the ready handlers have been called.
    posted = false;
    dispatched.notify_all();
}

CThreadRunLoop::CThreadRunLoop() : m_state(std::make_shared<State>())
{
    m_state->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_state->thread = std::thread([state = m_state] { state->run(state); });
}

CThreadRunLoop::~CThreadRunLoop()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->handlers.clear();
        m_state->timers.clear();
        m_state->dispatched.notify_all();
    }
    // The thread may be in poll or waiting for a dispatch: this write ends the first, the
    // notification above the second.
    m_state->wake();
    m_state->thread.join();
    ::close(m_state->wakeFd);
}

bool CThreadRunLoop::registerEventHandler(IEventHandler* handler, int fd)
{
    {
        std::lock_guard lock(m_state->mutex);
        // A handler has one descriptor at a time: a second registration is refused and the first
        // stays.
        if (handler == nullptr || fd < 0 || !m_state->handlers.emplace(handler, fd).second)
            return false;
    }
    m_state->wake();
    return true;
}

void CThreadRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    // No wake is needed: a wait that still includes the descriptor can at most post a dispatch
    // that finds no such handler.
    std::lock_guard lock(m_state->mutex);
    m_state->handlers.erase(handler);
}

bool CThreadRunLoop::registerTimer(ITimerHandler* handler, uint64_t intervalMs)
{
    {
        std::lock_guard lock(m_state->mutex);
        // At least 1 ms, as an interval of 0 would leave the timer due all the time.
        const std::chrono::milliseconds interval(std::max<uint64_t>(intervalMs, 1));
        if (handler == nullptr ||
            !m_state->timers.emplace(handler, TimerEntry{interval, Clock::now() + interval}).second)
            return false;
    }
    m_state->wake();
    return true;
}

void CThreadRunLoop::unregisterTimer(ITimerHandler* handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->timers.erase(handler);
}

void CThreadRunLoop::dispatch()
{
    m_state->dispatch();
}

} // namespace VSTGUI::X11
