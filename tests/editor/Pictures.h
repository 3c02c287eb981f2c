#pragma once

// Pictures of the editor's controls for a person to look at, saved under the build.

#include "vstgui/ControlProbes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef KORVANE_PICTURE_DIR
#define KORVANE_PICTURE_DIR "pictures"
#endif

namespace korvane::test
{

// The whole frame at scale 2, as KORVANE_PICTURE_DIR/name.
inline void savePicture(VSTGUI::testing::ControlFrame& frame, const std::string& name)
{
    std::filesystem::create_directories(KORVANE_PICTURE_DIR);
    EXPECT_TRUE(frame.render(2.0)->writePNG(std::string(KORVANE_PICTURE_DIR) + "/" + name));
}

} // namespace korvane::test
