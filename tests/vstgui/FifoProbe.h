#pragma once

// A FIFO in place of a file, for code that must refuse it instead of blocking on it, and a
// bounded way to run that code: a call still blocked after a while is a failure, and is let go
// by opening the FIFO's other end, so the test ends either way.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

namespace korvane::test
{

// Far longer than refusing a FIFO takes.
constexpr std::chrono::seconds kBlockedAfter(5);

class TemporaryFifo
{
public:
    // Made under name in the test's temporary folder, removed with the object.
    explicit TemporaryFifo(const std::string& name)
        : m_path(std::filesystem::path(::testing::TempDir()) / name)
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        if (::mkfifo(m_path.c_str(), 0600) != 0)
            ADD_FAILURE() << "mkfifo " << m_path << ": " << std::strerror(errno);
    }
    ~TemporaryFifo()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    TemporaryFifo(const TemporaryFifo&) = delete;
    TemporaryFifo& operator=(const TemporaryFifo&) = delete;

    std::string path() const { return m_path.string(); }

    // Runs call on a thread of its own; see returnsPromptly below.
    template <typename Call>
    bool returnsPromptly(Call call) const;

private:
    std::filesystem::path m_path;
};

// Runs call on a thread of its own; true when it returns within kBlockedAfter. Otherwise
// giveUp (when given) is set and the call, blocked on one of the fifos, is let go and awaited: a
// reader blocked in open wakes when a writer opens, and reads the end of the file once the
// writer closes.
template <typename Call>
bool returnsPromptly(std::initializer_list<const TemporaryFifo*> fifos, Call call,
                     std::atomic<bool>* giveUp = nullptr)
{
    auto done = std::async(std::launch::async, std::move(call));
    if (done.wait_for(kBlockedAfter) == std::future_status::ready)
    {
        done.get();
        return true;
    }
    if (giveUp != nullptr)
        *giveUp = true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const TemporaryFifo* fifo : fifos)
        {
            const int writer = ::open(fifo->path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
    done.get();
    return false;
}

template <typename Call>
bool TemporaryFifo::returnsPromptly(Call call) const
{
    return korvane::test::returnsPromptly({this}, std::move(call));
}

} // namespace korvane::test
