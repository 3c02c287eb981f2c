/*
 * Runs a program as a child process and collects its exit code and both output streams. Each
 * stream goes to a temporary file rather than a pipe, so a talkative child cannot stall on a full
 * pipe while the parent waits. runTool opens both files, spawns with them as descriptors 1 and 2,
 * reaps the child, then reads them by path before their destructors unlink them.
 */
#include "support/RunTool.h"

#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvane::test
{

namespace
{

// A file of its own in the test's temporary folder, for one output stream.
class CaptureFile
{
public:
    CaptureFile() : m_path(::testing::TempDir() + "korvane-run-XXXXXX")
    {
        // mkostemp writes the real name over the X's in m_path. Close-on-exec keeps this
        // descriptor out of the child; the dup2 copies at 1 and 2 lack the flag and survive.
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
    }
    ~CaptureFile()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
            ::unlink(m_path.c_str());
        }
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    int fd() const { return m_fd; }
    std::string text() const { return m_fd >= 0 ? readFileText(m_path) : std::string(); }

private:
    std::string m_path;
    int m_fd = -1;
};

} // namespace

ToolRun runTool(const std::vector<std::string>& command)
{
    ToolRun result;
    CaptureFile out, err;
    if (command.empty() || out.fd() < 0 || err.fd() < 0)
        return result;
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd(), 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        pid_t waited = 0;
        // A signal can interrupt the wait without the child having ended.
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR)
        {
        }
        if (waited == pid)
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = out.text();
    result.err = err.text();
    return result;
}

} // namespace korvane::test
