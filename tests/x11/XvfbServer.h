#pragma once

#include <string>
#include <sys/types.h>

// A virtual X server of the test's own: Xvfb picks a free display number and tells it back, so
// parallel runs never meet. Stopped when this goes.
namespace korvane::test
{

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it accepts clients; false with the reason in error.
    bool start(std::string& error);
    // ":N", for DISPLAY.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace korvane::test
