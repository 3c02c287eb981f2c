// The test's X server goes when the test process goes, even when it dies without cleaning up
// (a crash, or ctest's timeout killing it).

#include "x11/XvfbServer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using korvane::test::XvfbServer;

// How long a server may take to notice its parent is gone and exit.
constexpr auto kGoneWithin = std::chrono::seconds(10);

bool acceptsClients(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

TEST(XvfbServerTest, ServerDiesWithAKilledParent)
{
    int pipeFds[2];
    // Close-on-exec: a server holding the write end would keep the reply open.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The parent of the server: start it, say where it is, and die without a destructor.
        ::close(pipeFds[0]);
        XvfbServer server;
        std::string error;
        const std::string reply = server.start(error) ? server.display() : "!" + error;
        [[maybe_unused]] const auto written = ::write(pipeFds[1], reply.data(), reply.size());
        ::close(pipeFds[1]);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    std::string display;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        display.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    if (display.empty() || display[0] == '!')
        GTEST_SKIP() << (display.empty() ? std::string("no reply") : display.substr(1));

    // A server that exits while xcb writes its greeting closes the socket under the write: that
    // must count as gone, not kill the test with SIGPIPE.
    const auto oldPipeHandler = ::signal(SIGPIPE, SIG_IGN);
    const auto deadline = std::chrono::steady_clock::now() + kGoneWithin;
    bool alive = acceptsClients(display);
    while (alive && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        alive = acceptsClients(display);
    }
    ::signal(SIGPIPE, oldPipeHandler);
    EXPECT_FALSE(alive) << "the server on " << display << " outlived its parent";
}

} // namespace
