#include "x11/XvfbServer.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace korvane::test
{
namespace
{
constexpr int kStartTimeoutMs = 15000;
// Big enough for the editor at twice its size.
constexpr const char* kScreen = "2600x1700x24";
} // namespace

XvfbServer::~XvfbServer()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool XvfbServer::start(std::string& error)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
    {
        error = "cannot make a pipe";
        return false;
    }
    const std::string fdText = std::to_string(pipeFds[1]);
    // -noreset: the server would restart, refusing clients, each time the last one leaves.
    std::vector<std::string> args = {"Xvfb",     "-displayfd", fdText, "-nolisten", "tcp",
                                     "-noreset", "-screen",    "0",    kScreen};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0)
    {
        // Only async-signal-safe calls until exec. A test that crashes or is killed by a
        // timeout takes its server with it (the signal comes when the forking thread ends).
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
            ::_exit(127);
        ::close(pipeFds[0]);
        // The server's chatter stays out of the test's output.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2(devNull, 2);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (m_pid < 0)
    {
        ::close(pipeFds[0]);
        error = "cannot fork for Xvfb";
        return false;
    }
    // The server writes its display number once it is ready for clients.
    std::string number;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        if (::read(pipeFds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    ::close(pipeFds[0]);
    if (number.empty())
    {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    m_display = ":" + number;
    xcb_connection_t* probe = xcb_connect(m_display.c_str(), nullptr);
    const bool ok = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (!ok)
        error = "Xvfb on " + m_display + " refuses clients";
    return ok;
}

} // namespace korvane::test
