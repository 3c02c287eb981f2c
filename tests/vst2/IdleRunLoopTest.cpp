// The run loop that effEditIdle turns: a descriptor's handler runs on the turn it is readable,
// a timer fires when due and never in a burst, and handlers may unregister during a turn.

#include "platform/vst2/IdleRunLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{

using korvane::vst2::IdleRunLoop;
using namespace Steinberg;

// A counting handler of either kind; onCall runs inside the call.
class Handler final : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        char byte;
        // Drained, as a real handler reads its connection.
        while (::read(fd, &byte, 1) == 1)
            ;
        ++calls;
        if (onCall)
            onCall();
    }
    void PLUGIN_API onTimer() override
    {
        ++calls;
        if (onCall)
            onCall();
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++references); }
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--references); }

    int calls = 0;
    int references = 0;
    std::function<void()> onCall;
};

class IdleRunLoopTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(m_pipe, O_NONBLOCK), 0); }
    void TearDown() override
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    void makeReadable() { ASSERT_EQ(::write(m_pipe[1], "x", 1), 1); }
    static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    int m_pipe[2] = {-1, -1};
};

TEST_F(IdleRunLoopTest, DescriptorHandlerRunsOnlyOnTurnsItIsReadable)
{
    IdleRunLoop loop;
    Handler handler;
    ASSERT_EQ(loop.registerEventHandler(&handler, m_pipe[0]), kResultTrue);
    loop.idle();
    EXPECT_EQ(handler.calls, 0);
    makeReadable();
    loop.idle();
    EXPECT_EQ(handler.calls, 1);
    loop.idle();
    EXPECT_EQ(handler.calls, 1);

    EXPECT_EQ(loop.unregisterEventHandler(&handler), kResultTrue);
    makeReadable();
    loop.idle();
    EXPECT_EQ(handler.calls, 1);
}

TEST_F(IdleRunLoopTest, TimerFiresWhenDueAndOnceATurnForASlowHost)
{
    IdleRunLoop loop;
    Handler timer, notYetDue;
    ASSERT_EQ(loop.registerTimer(&timer, 30), kResultTrue);
    // A minute, so that no pause of a busy machine makes it due during the test.
    ASSERT_EQ(loop.registerTimer(&notYetDue, 60000), kResultTrue);
    loop.idle();
    EXPECT_EQ(notYetDue.calls, 0);
    sleepMs(40);
    loop.idle();
    EXPECT_EQ(timer.calls, 1);
    // Five intervals between two turns: still one call, not five.
    sleepMs(150);
    loop.idle();
    EXPECT_EQ(timer.calls, 2);
    EXPECT_EQ(loop.unregisterTimer(&timer), kResultTrue);
    sleepMs(40);
    loop.idle();
    EXPECT_EQ(timer.calls, 2);
    EXPECT_EQ(notYetDue.calls, 0);
    EXPECT_EQ(loop.unregisterTimer(&notYetDue), kResultTrue);
}

TEST_F(IdleRunLoopTest, HandlersMayUnregisterThemselvesAndOthersDuringATurn)
{
    IdleRunLoop loop;
    Handler reader;
    Handler first;
    Handler second;
    reader.onCall = [&] { loop.unregisterEventHandler(&reader); };
    // Both are due on the same turn; the first takes the second away before it runs.
    first.onCall = [&]
    {
        loop.unregisterTimer(&first);
        loop.unregisterTimer(&second);
    };
    second.onCall = [&] { loop.unregisterTimer(&first); };
    ASSERT_EQ(loop.registerEventHandler(&reader, m_pipe[0]), kResultTrue);
    ASSERT_EQ(loop.registerTimer(&first, 1), kResultTrue);
    ASSERT_EQ(loop.registerTimer(&second, 1), kResultTrue);
    makeReadable();
    sleepMs(5);
    loop.idle();
    EXPECT_EQ(reader.calls, 1);
    EXPECT_EQ(first.calls + second.calls, 1);
    EXPECT_EQ(loop.eventHandlerCount() + loop.timerCount(), 0u);
    // Nothing still holds them once they are gone.
    EXPECT_EQ(reader.references + first.references + second.references, 0);
}

TEST_F(IdleRunLoopTest, RefusesBadRegistrationsAndReleasesWhatIsLeft)
{
    Handler handler;
    {
        IdleRunLoop loop;
        EXPECT_EQ(loop.registerEventHandler(nullptr, m_pipe[0]), kInvalidArgument);
        EXPECT_EQ(loop.registerEventHandler(&handler, -1), kInvalidArgument);
        EXPECT_EQ(loop.registerTimer(nullptr, 10), kInvalidArgument);
        EXPECT_EQ(loop.unregisterTimer(&handler), kResultFalse);
        ASSERT_EQ(loop.registerEventHandler(&handler, m_pipe[0]), kResultTrue);
        EXPECT_EQ(loop.registerEventHandler(&handler, m_pipe[0]), kResultFalse);
        ASSERT_EQ(loop.registerTimer(&handler, 10), kResultTrue);
        EXPECT_EQ(loop.registerTimer(&handler, 20), kResultFalse);
        EXPECT_EQ(handler.references, 2);
    }
    EXPECT_EQ(handler.references, 0);
}

} // namespace
