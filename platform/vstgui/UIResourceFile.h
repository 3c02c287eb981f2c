#pragma once

#include <cstddef>
#include <string>

// The editor reads its files (the UI description, the images) on the host's UI thread: a FIFO
// or a device in a file's place would hang the open or the read there for good. Only a regular
// file is read, and only up to a size limit.
namespace VSTGUI
{

// The whole of the regular file at path, at most maxBytes. False, with bytes left alone and the
// reason in error: `cannot open file "<path>": <reason>`, `cannot read file "<path>": <reason>`
// (anything but a regular file is "not a regular file", a directory "Is a directory") or
// `file "<path>" is larger than <limit>`. Never blocks.
bool readResourceFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                      std::string& error);

} // namespace VSTGUI
