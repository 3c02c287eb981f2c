#include "platform/vstgui/UIResourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace VSTGUI
{
namespace
{
constexpr std::size_t kMiB = std::size_t{1} << 20;
// The first read of a file that grew after fstat grows the buffer by at least this.
constexpr std::size_t kMinGrowth = std::size_t{1} << 12;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::string limitText(std::size_t bytes)
{
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                             : std::to_string(bytes) + " bytes";
}

std::string notRegular(const std::string& name, mode_t mode)
{
    return "cannot read file " + name + ": " +
           (S_ISDIR(mode) ? std::string(std::strerror(EISDIR)) : "not a regular file");
}
} // namespace

bool readResourceFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                      std::string& error)
{
    const std::string name = '"' + path + '"';
    const auto refuse = [&error](std::string message)
    {
        error = std::move(message);
        return false;
    };
    const auto tooLarge = [&]
    { return refuse("file " + name + " is larger than " + limitText(maxBytes)); };
    // Looked at before it is opened: opening some devices does something of its own.
    struct stat entry = {};
    if (::stat(path.c_str(), &entry) != 0)
        return refuse("cannot open file " + name + ": " + std::strerror(errno));
    if (!S_ISREG(entry.st_mode))
        return refuse(notRegular(name, entry.st_mode));
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse("cannot open file " + name + ": " + std::strerror(errno));
    const FileDescriptor file(fd);
    // What was opened may not be what was looked at a moment before.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0)
        return refuse("cannot read file " + name + ": " + std::strerror(errno));
    if (!S_ISREG(opened.st_mode))
        return refuse(notRegular(name, opened.st_mode));
    if (static_cast<unsigned long long>(opened.st_size) > maxBytes)
        return tooLarge();
    // One byte more than the file holds shows the end without another read.
    std::string contents(static_cast<std::size_t>(opened.st_size) + 1, '\0');
    std::size_t total = 0;
    for (;;)
    {
        if (total == contents.size())
        {
            if (total > maxBytes)
                return tooLarge();
            // The file grew since fstat.
            contents.resize(std::min(total + std::max(total, kMinGrowth), maxBytes + 1));
        }
        const ssize_t got = ::read(fd, contents.data() + total, contents.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse("cannot read file " + name + ": " + std::strerror(errno));
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    if (total > maxBytes)
        return tooLarge();
    contents.resize(total);
    bytes = std::move(contents);
    return true;
}

} // namespace VSTGUI
