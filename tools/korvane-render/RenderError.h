#pragma once

#include <stdexcept>
#include <string>

namespace korvane::render
{

// A failure the user can act on (a missing bundle, a malformed file, a bad option): main
// prints its text and exits non-zero. Everything in the tool reports through it.
class RenderError : public std::runtime_error
{
public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace korvane::render
