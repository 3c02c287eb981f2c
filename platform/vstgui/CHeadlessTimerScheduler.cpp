/*
 * Simulates timers by searching for the earliest one due, stepping the clock to it and calling it,
 * until none is left within the advance. The scheduler owns the state and each timer refers to it
 * weakly, so a timer that outlives the scheduler finds nothing to start or erase. Stopping a timer
 * only marks its entry; destroying it removes the entry.
 */
#include "platform/vstgui/CHeadlessTimerScheduler.h"

#include <algorithm>
#include <vector>

namespace VSTGUI
{
namespace
{
// A zero period would fire forever within one advance.
constexpr uint32_t kMinimumIntervalMs = 1;
} // namespace

struct CHeadlessTimerScheduler::Entry
{
    std::function<void()> fire;
    uint32_t intervalMs = kMinimumIntervalMs;
    // An absolute time on the scheduler's clock, meaningful only while running.
    uint64_t dueMs = 0;
    bool running = false;
};

struct CHeadlessTimerScheduler::State
{
    uint64_t nowMs = 0;
    std::vector<std::shared_ptr<Entry>> entries; // in creation order, which breaks ties
};

class CHeadlessTimerScheduler::Timer final : public IPlatformTimer
{
public:
    Timer(const std::shared_ptr<State>& state, std::shared_ptr<Entry> entry)
        : m_state(state), m_entry(std::move(entry))
    {
    }
    ~Timer() override
    {
        if (auto state = m_state.lock())
            std::erase(state->entries, m_entry);
    }

    void start(uint32_t intervalMs) override
    {
        auto state = m_state.lock();
        if (!state)
            return;
        m_entry->intervalMs = std::max(intervalMs, kMinimumIntervalMs);
        // Counted from the present time, so starting a running timer again postpones it.
        m_entry->dueMs = state->nowMs + m_entry->intervalMs;
        m_entry->running = true;
    }
    void stop() override { m_entry->running = false; }

private:
    std::weak_ptr<State> m_state;
    std::shared_ptr<Entry> m_entry;
};

CHeadlessTimerScheduler::CHeadlessTimerScheduler() : m_state(std::make_shared<State>()) {}

CHeadlessTimerScheduler::~CHeadlessTimerScheduler() = default;

CHeadlessTimerScheduler& CHeadlessTimerScheduler::shared()
{
    static CHeadlessTimerScheduler scheduler;
    return scheduler;
}

std::unique_ptr<IPlatformTimer> CHeadlessTimerScheduler::createTimer(std::function<void()> fire)
{
    auto entry = std::make_shared<Entry>();
    entry->fire = std::move(fire);
    m_state->entries.push_back(entry);
    return std::make_unique<Timer>(m_state, std::move(entry));
}

// A timer of 10 ms started at 0 fires at 10 and 20 during advance(25); the clock ends at 25 with
// the timer due at 30.
void CHeadlessTimerScheduler::advance(uint32_t ms)
{
    // Held so a callback that destroys this scheduler cannot pull the state from under us.
    const std::shared_ptr<State> state = m_state;
    const uint64_t target = state->nowMs + ms;
    for (;;)
    {
        // Searched afresh after each callback, which may have created, stopped or destroyed
        // timers. The strict comparison lets the earlier created timer win a tie.
        std::shared_ptr<Entry> next;
        for (const auto& entry : state->entries)
        {
            if (entry->running && entry->dueMs <= target && (!next || entry->dueMs < next->dueMs))
                next = entry;
        }
        if (!next)
            break;
        // Clock and next due time are both set before the callback, so nowMs reads the firing time
        // and a start made inside it overrides the due time.
        state->nowMs = next->dueMs;
        next->dueMs += next->intervalMs;
        // next keeps the callback alive even if it destroys its own timer.
        next->fire();
    }
    state->nowMs = target;
}

uint64_t CHeadlessTimerScheduler::nowMs() const
{
    return m_state->nowMs;
}

} // namespace VSTGUI
