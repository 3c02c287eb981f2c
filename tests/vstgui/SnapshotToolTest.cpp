// Runs the korvane-snapshot program on the test descriptions and reads back the PNG it writes.

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CImageSurface.h"
#include "support/RunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace VSTGUI;
using korvane::test::runTool;
using korvane::test::ToolRun;
namespace fs = std::filesystem;

#ifndef KORVANE_UIDESC_DIR
// Relative fallback for builds that define no directory. It resolves against the working
// directory, so the descriptions are then found only when the tests start in the folder that holds
// tests/. KORVANE_SNAPSHOT_EXE has no such fallback and must come from the build.
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif
#ifndef KORVANE_PICTURE_DIR
#define KORVANE_PICTURE_DIR "pictures"
#endif

// The macro and the file name join as adjacent literals at compile time, so a definition from the
// build has to expand to a quoted string.
const std::string kDescription = KORVANE_UIDESC_DIR "/panels.uidesc";
// Controls bound to the plug-in's parameters.
const std::string kBoundDescription = KORVANE_UIDESC_DIR "/bound.uidesc";

// Gives each test a scratch directory named after it, so different tests running side by side in
// separate processes do not touch each other's files.
class SnapshotToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(::testing::TempDir()) / ("korvane-snapshot-" + std::string(info->name()));
        // A run that died before TearDown may have left files here. Clearing them first keeps a
        // stale out.png from passing for this run's output.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Only joins the path and creates nothing, so a name inside a subfolder that does not exist
    // stays unwritable.
    fs::path file(const std::string& name) const { return m_dir / name; }

    // The tool with args, its output streams caught in files.
    ToolRun run(const std::vector<std::string>& args) const
    {
        std::vector<std::string> command = {KORVANE_SNAPSHOT_EXE};
        command.insert(command.end(), args.begin(), args.end());
        return runTool(command);
    }

private:
    fs::path m_dir;
};

// A PNG's pixels, read back by drawing it one to one on a surface.
std::unique_ptr<CImageSurface> readPng(const fs::path& path)
{
    CBitmap bitmap(path.string());
    // The surface takes its size from the bitmap, so the tests can check the picture's dimensions
    // on the surface: the 200 by 120 editor at scale 2 has to come back as 400 by 240.
    auto picture = std::make_unique<CImageSurface>(bitmap.getWidth(), bitmap.getHeight());
    picture->context().drawBitmap(bitmap, CRect(CPoint(), bitmap.getSize()));
    return picture;
}

TEST_F(SnapshotToolTest, DrawsTheTemplateAtEachScale)
{
    struct Spot
    {
        const char* what;
        CPoint where; // in points, away from every edge
        CColor colour;
    };
    // Two spots expect the editor's own background: the bitmap container must leave the area
    // beside its bitmap unpainted, and the hidden container must not be drawn at all.
    const Spot spots[] = {
        {"editor background", {5, 5}, CColor(0x20, 0x30, 0x40)},
        {"section", {12, 12}, CColor(0xC0, 0x40, 0x20)},
        {"inset in the section", {40, 30}, CColor(0x20, 0xA0, 0x60)},
        {"bitmap, left half", {115, 15}, CColor(0xFF, 0x80, 0x00)},
        {"bitmap, right half", {145, 25}, CColor(0x00, 0x80, 0x80)},
        {"bitmap container past the bitmap", {170, 40}, CColor(0x20, 0x30, 0x40)},
        {"hidden container", {150, 100}, CColor(0x20, 0x30, 0x40)},
        {"label background, left of its text", {17, 60}, CColor(30, 32, 38)},
    };
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // Kept beside the other sample pictures for a person to look at.
        const fs::path output =
            fs::path(KORVANE_PICTURE_DIR) / ("snapshot-editor-" + std::to_string(scale) + "x.png");
        fs::create_directories(output.parent_path());
        // The picture folder lies outside the fixture's directory and outlives the test. Without
        // this removal, a tool that exits with 0 but writes nothing would be judged by the picture
        // of an earlier run.
        fs::remove(output);
        const ToolRun r = run({"--scale", std::to_string(scale), "--uidesc", kDescription,
                               "--output", output.string()});
        // A fatal check, since the picture means nothing after a failed run. It leaves the whole
        // test, so a failure at scale 1 also skips scale 2.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The label is a standard control the tool knows. (Under AddressSanitizer stderr
        // also lists the suppressed font caches, so only warnings are looked for.)
        EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
        const auto picture = readPng(output);
        EXPECT_EQ(picture->getPixelWidth(), 200 * scale);
        EXPECT_EQ(picture->getPixelHeight(), 120 * scale);
        // Spots are given in points and multiplied up to pixels: the inset at 40, 30 is read at
        // 80, 60 when the scale is 2.
        for (const Spot& s : spots)
            EXPECT_EQ(picture->pixel(static_cast<int>(s.where.x) * scale,
                                     static_cast<int>(s.where.y) * scale),
                      s.colour)
                << s.what;
        // The section's edge lands on a pixel boundary at either scale.
        EXPECT_EQ(picture->pixel(10 * scale, 10 * scale), CColor(0xC0, 0x40, 0x20));
        // The section starts at point 10, 10. At scale 2 its first pixel is 20, 20, and 19, 19
        // still shows the background. A blended edge would miss one of the two exact colours.
        EXPECT_EQ(picture->pixel(10 * scale - 1, 10 * scale - 1), CColor(0x20, 0x30, 0x40));
    }
}

TEST_F(SnapshotToolTest, BoundControlsShowThePlugInsDefaults)
{
    // The knob on "Filter Fc" (centre 30, 30, radius 20) stands at its default, the middle: its
    // pointer goes straight up, and nothing of it is left of the centre.
    const CColor pointer(220, 60, 40);
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const fs::path output =
            fs::path(KORVANE_PICTURE_DIR) / ("snapshot-bound-" + std::to_string(scale) + "x.png");
        fs::create_directories(output.parent_path());
        const ToolRun r = run({"--scale", std::to_string(scale), "--uidesc", kBoundDescription,
                               "--output", output.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto picture = readPng(output);
        // Takes points, like the knob's geometry, and multiplies by the scale before cutting to
        // whole pixels.
        const auto at = [&](CCoord x, CCoord y)
        { return picture->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
        // Ten points above the centre, halfway along the radius, where a pointer at the middle
        // value has to be.
        EXPECT_EQ(at(30, 20), pointer);
        // Eight points left and six down, again ten from the centre. Together with the next spot,
        // straight to the left, it catches a pointer turned to the lower left or left, as for a
        // value below the default.
        EXPECT_NE(at(22, 36), pointer);
        EXPECT_NE(at(22, 30), pointer);
    }
}

TEST_F(SnapshotToolTest, DrawsThePlugInsEditorFromTheBundle)
{
    // Without a description the tool draws what a host gets: the product's editor on the
    // bundle built beside it, with the synth's own preset-name field showing the selected
    // record's name in green.
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const fs::path output =
            fs::path(KORVANE_PICTURE_DIR) / ("editor-" + std::to_string(scale) + "x.png");
        fs::create_directories(output.parent_path());
        const ToolRun r = run({"--scale", std::to_string(scale), "--output", output.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
        const auto picture = readPng(output);
        EXPECT_EQ(picture->getPixelWidth(), 1200 * scale);
        EXPECT_EQ(picture->getPixelHeight(), 804 * scale);
        // The field covers 166 by 22 points, or 3652 pixels at scale 1. Bounds on the channels,
        // not one exact colour, let antialiased pixels count while they stay mostly green. The
        // minimum grows with the area of the text: 10 pixels at scale 1, 40 at scale 2.
        int green = 0;
        for (int y = 186 * scale; y < 208 * scale; ++y)
            for (int x = 752 * scale; x < 918 * scale; ++x)
            {
                const CColor c = picture->pixel(x, y);
                green += c.green > 160 && c.red < 90 && c.blue < 90;
            }
        EXPECT_GT(green, 10 * scale * scale) << "the name field's text";
    }
}

TEST_F(SnapshotToolTest, DrawsANamedTemplate)
{
    const fs::path output = file("small.png");
    const ToolRun r =
        run({"--template", "Small", "--uidesc", kDescription, "--output", output.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only warnings count: a sanitized run may list suppressed font caches on stderr.
    EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
    const auto picture = readPng(output);
    // No --scale is passed, so these sizes also fix the default of one pixel per point.
    EXPECT_EQ(picture->getPixelWidth(), 30);
    EXPECT_EQ(picture->getPixelHeight(), 20);
    // The last pixel of the 30 by 20 picture, so the blue has to reach the far corner.
    EXPECT_EQ(picture->pixel(29, 19), kBlueCColor);
}

TEST_F(SnapshotToolTest, ReportsWarningsOnStderr)
{
    {
        // The inner block closes the stream, which writes out its buffer before the tool opens the
        // file.
        std::ofstream unknown(file("unknown.uidesc"));
        unknown << R"(<vstgui-ui-description><template name="Editor" size="20, 16">
<view class="CNoSuchControl" size="5, 5"/></template></vstgui-ui-description>)";
    }
    const ToolRun r =
        run({"--uidesc", file("unknown.uidesc").string(), "--output", file("out.png").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // An unknown class is no failure: the exit code stays 0 and the picture is still drawn. The
    // warning locates the view by template name and child index counted from zero, so the first
    // child is Editor/0.
    EXPECT_NE(r.err.find("warning: Editor/0: unknown class \"CNoSuchControl\""), std::string::npos)
        << r.err;
}

TEST_F(SnapshotToolTest, FailsCleanlyWithAClearMessage)
{
    {
        std::ofstream broken(file("broken.uidesc"));
        broken << "<vstgui-ui-description><template name=\"Editor\">";
    }
    {
        std::ofstream sizeless(file("sizeless.uidesc"));
        sizeless << "<vstgui-ui-description><template name=\"Editor\"/></vstgui-ui-description>";
    }
    // One path shared by the cases and not cleared between them, so a picture wrongly written by
    // one case also fails those after it.
    const std::string output = file("out.png").string();
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message; // on stderr
    };
    // The exit code tells two kinds of failure apart: 1 when a description or the output file is
    // at fault, 2 when the command line itself is wrong.
    const Case cases[] = {
        {"missing template",
         {"--template", "Settings", "--uidesc", kDescription, "--output", output},
         1,
         "no template \"Settings\" in the UI description (templates: Editor, Small)"},
        {"missing file",
         {"--uidesc", file("none.uidesc").string(), "--output", output},
         1,
         "cannot open file"},
        {"malformed file",
         {"--uidesc", file("broken.uidesc").string(), "--output", output},
         1,
         "broken.uidesc: line 1"},
        {"template without a size",
         {"--uidesc", file("sizeless.uidesc").string(), "--output", output},
         1,
         "template \"Editor\" has no size"},
        {"unwritable output",
         {"--uidesc", kDescription, "--output", file("no-such-folder/out.png").string()},
         1,
         "cannot write"},
        {"scale not 1 or 2",
         {"--scale", "3", "--uidesc", kDescription, "--output", output},
         2,
         "--scale is 1 or 2"},
        {"no output", {"--uidesc", kDescription}, 2, "required"},
        {"template of the plug-in's editor",
         {"--template", "Small", "--output", output},
         2,
         "--template needs --uidesc"},
        {"option without its value", {"--uidesc"}, 2, "--uidesc needs a value"},
        {"unknown option", {"--colour", "red"}, 2, "unknown argument '--colour'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Holds for the rejected command lines too: a refused run must leave no picture behind,
        // not even a partial one.
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(SnapshotToolTest, HelpDescribesTheOptions)
{
    const ToolRun r = run({"--help"});
    // Asking for help counts as success, and the text is looked for on stdout, not on stderr where
    // the errors go.
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--uidesc", "--output", "--template", "--scale"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

} // namespace
