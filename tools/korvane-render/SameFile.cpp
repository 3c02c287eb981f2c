/*
 * Finds out whether differently written paths lead to one file, so that a run can refuse to
 * overwrite what it reads. Each path is reduced to an Identity, and pairs of these are compared by
 * inode or by resolved path.
 */
#include "tools/korvane-render/SameFile.h"

#include "tools/korvane-render/RenderError.h"

#include <sys/stat.h>

namespace korvane::render
{
namespace
{

namespace fs = std::filesystem;

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

struct Identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    fs::path resolved; // absolute, links followed, "." and ".." gone
};

Identity identify(const std::string& path)
{
    Identity id;
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0)
    {
        id.exists = true;
        id.device = status.st_dev;
        id.inode = status.st_ino;
    }
    std::error_code ec;
    // Links are followed first because weakly_canonical resolves only the part of a path that
    // exists and would keep a dangling link under its own name.
    const fs::path target = followLinks(fs::absolute(path, ec));
    id.resolved = fs::weakly_canonical(target, ec);
    if (ec)
        id.resolved = target.lexically_normal();
    return id;
}

bool same(const Identity& a, const Identity& b)
{
    // Device and inode also match hard links, whose paths differ. If either file is missing, only
    // the paths can be compared.
    if (a.exists && b.exists)
        return a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

} // namespace

fs::path followLinks(fs::path path)
{
    std::error_code ec;
    for (int i = 0; i < kMaxLinks && fs::is_symlink(fs::symlink_status(path, ec)); ++i)
    {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            break;
        // A relative target counts from the link's own folder: /a/link naming b.wav leads to
        // /a/b.wav.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

void refuseSameFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs)
{
    std::vector<Identity> outputIds;
    for (const NamedFile& output : outputs)
        outputIds.push_back(identify(output.path));
    const auto refuse = [](const NamedFile& output, const NamedFile& other)
    {
        throw RenderError(output.role + " '" + output.path + "' is the same file as " + other.role +
                          " '" + other.path + "'; nothing was written");
    };
    for (const NamedFile& input : inputs)
    {
        const Identity inputId = identify(input.path);
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (same(outputIds[i], inputId))
                refuse(outputs[i], input);
    }
    // j stays below i, so each pair is compared once and no output with itself.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same(outputIds[i], outputIds[j]))
                refuse(outputs[i], outputs[j]);
}

} // namespace korvane::render
