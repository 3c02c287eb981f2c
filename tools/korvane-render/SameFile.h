#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::render
{

// A file the tool reads or writes, with the words that name it in a message ("the MIDI file").
struct NamedFile
{
    std::string role;
    std::string path;
};

// Follows a chain of symbolic links to the path the last one names, which need not exist.
std::filesystem::path followLinks(std::filesystem::path path);

// Throws RenderError when an output is the same file as an input or as another output: the
// same device and inode once links are followed, or, for a file that does not exist yet, the
// same path once links, "." and ".." are resolved (a dangling link, one new name twice).
// Reads only the file system; call it before anything is written.
void refuseSameFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

} // namespace korvane::render
