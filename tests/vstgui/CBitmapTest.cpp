/*
 * Tests how a bitmap gets from disk to pixels. Most cases write PNGs of solid colour, load them by
 * path, draw them onto an image surface at scale 1 or 2 and compare the resulting pixels with the
 * colours written, so a wrong frame, offset or resolution shows up as a wrong colour. Others feed
 * the loader files it has to refuse, among them FIFOs, and check that it returns promptly with an
 * empty bitmap or an error text. The files written directly into the shared temporary directory
 * are removed by hand at the end of their tests.
 */
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/UIBitmapCache.h"

#include "vstgui/DrawingProbe.h"
#include "vstgui/FifoProbe.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
using namespace VSTGUI;
using korvane::test::coversExactly;
using korvane::test::inkCount;
using korvane::test::TemporaryFifo;
using korvane::test::TemporaryFolder;

constexpr CColor kClear(0, 0, 0, 0);

// A PNG of solid frames stacked from the top, each width x height pixels.
void writeStrip(const std::string& path, int width, int height, const std::vector<CColor>& frames)
{
    CImageSurface strip(width, height * static_cast<CCoord>(frames.size()));
    for (std::size_t k = 0; k < frames.size(); ++k)
    {
        strip.context().setFillColor(frames[k]);
        strip.context().drawRect(
            CRect(0, height * static_cast<CCoord>(k), width, height * static_cast<CCoord>(k + 1)),
            kDrawFilled);
    }
    // ASSERT needs a function returning void, and on failure it leaves only this helper: the
    // calling test goes on and fails again where it uses the file.
    ASSERT_TRUE(strip.writePNG(path));
}

TEST(CBitmapTest, LoadsAPngWithItsSizeInPoints)
{
    TemporaryFolder folder;
    writeStrip(folder.file("knob.png"), 10, 8, {kRedCColor, kGreenCColor});
    CBitmap bitmap(folder.file("knob.png"));
    ASSERT_TRUE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 10.0);
    EXPECT_EQ(bitmap.getHeight(), 16.0);
    EXPECT_FALSE(bitmap.hasHighResolution());

    CBitmap copy(bitmap);
    CBitmap moved(std::move(copy));
    EXPECT_TRUE(moved.isLoaded());
    // The same surface pointer after a copy and a move shows that neither duplicates the pixels.
    EXPECT_EQ(moved.getSurface(), bitmap.getSurface()) << "copies share the picture";
}

TEST(CBitmapTest, DrawsFrameKOfAStripAtBothScales)
{
    TemporaryFolder folder;
    const std::vector<CColor> frames = {kRedCColor, kGreenCColor, kBlueCColor, kYellowCColor};
    writeStrip(folder.file("strip.png"), 10, 8, frames);
    CBitmap strip(folder.file("strip.png"));
    ASSERT_TRUE(strip.isLoaded());
    for (double scale : {1.0, 2.0})
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", frame " << k);
            CImageSurface surface(30, 30, scale);
            const CRect place(5, 7, 15, 15);
            // The offset is in points into the bitmap: frame 3 starts at 8.0 * 3 = 24, and the
            // 8-point-high rectangle then takes rows 24 to 31, the last of the strip.
            surface.context().drawBitmap(strip, place, CPoint(0, 8.0 * k));
            // Exactly the frame's colour over exactly the rectangle: at 2x, where the 1x
            // picture is scaled up, no row of a neighbouring frame blends in either.
            EXPECT_TRUE(coversExactly(surface, place, frames[k]));
        }
}

TEST(CBitmapTest, DrawsOnlyWhereTheBitmapIsInsideTheRect)
{
    TemporaryFolder folder;
    writeStrip(folder.file("small.png"), 6, 4, {kRedCColor});
    CBitmap bitmap(folder.file("small.png"));
    CImageSurface surface(30, 30);
    // Rect bigger than the rest of the bitmap from the offset: only the 4 x 3 that remain.
    surface.context().drawBitmap(bitmap, CRect(10, 10, 30, 30), CPoint(2, 1));
    // The right edge is 10 + (6 - 2) = 14 and the bottom is 10 + (4 - 1) = 13, so the picture is
    // neither stretched nor repeated to fill the 20 x 20 rectangle.
    EXPECT_TRUE(coversExactly(surface, CRect(10, 10, 14, 13), kRedCColor));
}

TEST(CBitmapTest, OpacityHalfOverBlackGivesHalfTheColour)
{
    TemporaryFolder folder;
    writeStrip(folder.file("white.png"), 10, 10, {CColor(200, 100, 255)});
    CBitmap bitmap(folder.file("white.png"));
    CImageSurface surface(20, 20);
    surface.clear(kBlackCColor);
    surface.context().drawBitmap(bitmap, CRect(0, 0, 10, 10), {}, 0.5f);
    const CColor got = surface.pixel(5, 5);
    // Over black, half of 200, 100 and 255 is 100, 50 and 127.5. The tolerance of 2 absorbs
    // rounding to 8 bits, while alpha stays at 255 because the ground is opaque.
    EXPECT_NEAR(got.red, 100, 2);
    EXPECT_NEAR(got.green, 50, 2);
    EXPECT_NEAR(got.blue, 128, 2);
    EXPECT_EQ(got.alpha, 255);
    EXPECT_EQ(surface.pixel(15, 15), kBlackCColor);

    // This rectangle covers pixel (15, 15), which the first draw left alone, so a trace of colour
    // there could only come from this call.
    surface.context().drawBitmap(bitmap, CRect(10, 10, 20, 20), {}, 0.0f);
    EXPECT_EQ(surface.pixel(15, 15), kBlackCColor) << "opacity 0 draws nothing";
}

TEST(CBitmapTest, MissingOrUnreadableFileGivesAnEmptyBitmapThatDrawsNothing)
{
    TemporaryFolder folder;
    {
        std::ofstream text(folder.file("not-a.png"));
        text << "this is no PNG";
    }
    std::ofstream(folder.file("empty.png")).close();
    for (const std::string& path :
         {folder.file("missing.png"), folder.file("not-a.png"), folder.file("empty.png"),
          folder.path().string(), std::string()})
    {
        SCOPED_TRACE(path);
        CBitmap bitmap(path);
        EXPECT_FALSE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), 0.0);
        EXPECT_EQ(bitmap.getHeight(), 0.0);
        CImageSurface surface(20, 20, 2.0);
        // On a filled ground, a draw that cleared or darkened anything would show, which it might
        // not on an empty surface.
        surface.clear(kGreyCColor);
        surface.context().drawBitmap(bitmap, CRect(0, 0, 20, 20));
        EXPECT_TRUE(coversExactly(surface, CRect(0, 0, 20, 20), kGreyCColor));
    }
    CBitmap none;
    EXPECT_FALSE(none.isLoaded());
    EXPECT_FALSE(CBitmap(nullptr).isLoaded());
}

std::string inTempDir(const std::string& name)
{
    return (std::filesystem::path(::testing::TempDir()) / name).string();
}

TEST(CBitmapTest, LoadsOnlyRegularPngFilesWithoutBlockingAndSaysWhyNot)
{
    // Both FIFOs would hang an open or a read for good, and the host's UI thread with it.
    const TemporaryFifo fifo("korvane-bitmap-fifo.png");
    const std::string pair = inTempDir("korvane-bitmap-pair.png");
    writeStrip(pair, 10, 10, {kRedCColor});
    // This FIFO sits at the name where the 2x variant of the pair's picture is looked for, so
    // loading the good file leads to it.
    const TemporaryFifo fifo2x("korvane-bitmap-pair@2x.png");
    const std::string large = inTempDir("korvane-bitmap-large.png");
    std::ofstream(large).close();
    // One byte more than 32 * 1048576 = 33554432. The file must exist before it can be resized,
    // hence the empty stream above.
    std::filesystem::resize_file(large, (std::uintmax_t{32} << 20) + 1);
    // A header declaring 40000 x 40000 pixels: 6.4 GB decoded, from a file of 33 bytes.
    const std::string huge = inTempDir("korvane-bitmap-huge.png");
    {
        std::ofstream out(huge, std::ios::binary);
        const char header[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x9c\x40\0\0\x9c\x40"
                              "\x08\x06\0\0\0\0\0\0\0";
        // The header contains zero bytes, so writing it as a C string would stop at the first.
        // sizeof counts them all plus the literal's terminator, which the - 1 drops to leave 33.
        out.write(header, sizeof header - 1);
    }
    const std::string text = inTempDir("korvane-bitmap-text.png");
    std::ofstream(text) << "this is no PNG";
    struct Case
    {
        const char* name;
        std::string path;
        bool loaded;
        // The exact text expected from loadError, empty when the picture loads.
        std::string error;
    };
    const Case cases[] = {
        {"FIFO", fifo.path(), false,
         "cannot read file \"" + fifo.path() + "\": not a regular file"},
        {"FIFO as the 2x variant", pair, true, ""},
        {"file over the limit", large, false, "file \"" + large + "\" is larger than 32 MiB"},
        {"picture over the limit", huge, false,
         "image \"" + huge + "\" is too large: 40000 x 40000 pixels"},
        {"no PNG", text, false, "file \"" + text + "\" is not a PNG image"},
        {"missing", inTempDir("korvane-bitmap-missing.png"), false,
         "cannot open file \"" + inTempDir("korvane-bitmap-missing.png") +
             "\": No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new cache for each case keeps results and errors of earlier paths out. The bitmap
        // pointer it hands out is used only while the cache is in scope and is not deleted here.
        UIBitmapCache cache;
        CBitmap* bitmap = nullptr;
        EXPECT_TRUE(
            korvane::test::returnsPromptly({&fifo, &fifo2x}, [&] { bitmap = cache.get(c.path); }))
            << "blocked";
        EXPECT_EQ(bitmap != nullptr, c.loaded);
        if (bitmap != nullptr)
        {
            EXPECT_FALSE(bitmap->hasHighResolution());
        }
        EXPECT_EQ(cache.loadError(c.path), c.error);
    }
    // The checks above are all EXPECT, so a failed one still reaches this cleanup.
    std::filesystem::remove(pair);
    std::filesystem::remove(large);
    std::filesystem::remove(huge);
    std::filesystem::remove(text);
}

TEST(CBitmapTest, AFileSwappedForAFifoWhileLoadingNeverBlocks)
{
    // What was looked at may not be what is opened a moment later: a link swapped back and
    // forth between a picture and a FIFO while it is loaded again and again.
    const std::string good = inTempDir("korvane-swap-good.png");
    writeStrip(good, 4, 4, {kRedCColor});
    const TemporaryFifo fifo("korvane-swap-fifo.png");
    const std::string path = inTempDir("korvane-swap.png");
    // Ends both the swapping and the loading loop, and is also handed to returnsPromptly.
    std::atomic<bool> stop{false};
    std::thread swapper(
        [&]
        {
            // Each new link is made under a second name and renamed over the path. Rename replaces
            // the old link in one step, so once the first is in place a load finds either the
            // picture (even k) or the FIFO (odd k), not a gap.
            const std::string next = path + ".next";
            for (int k = 0; !stop; ++k)
            {
                std::error_code ignored;
                std::filesystem::remove(next, ignored);
                std::filesystem::create_symlink(k % 2 ? fifo.path() : good, next, ignored);
                std::filesystem::rename(next, path, ignored);
            }
        });
    // At least this many loads, and on until both the picture and the FIFO have been met.
    constexpr int kLoads = 2000;
    // Bounds the search: if 2000 loads all succeeded, the loop would go on for a refusal, but only
    // until two seconds have passed. The counts checked at the end then fail instead of the test
    // hanging.
    constexpr std::chrono::seconds kLongest(2);
    int loaded = 0;
    int refused = 0;
    const bool prompt = korvane::test::returnsPromptly(
        {&fifo},
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + kLongest;
            for (int k = 0; !stop && (k < kLoads || loaded == 0 || refused == 0) &&
                            std::chrono::steady_clock::now() < end;
                 ++k)
                ++(CBitmap(path).isLoaded() ? loaded : refused);
        },
        &stop);
    // Must come before join, since the swapper has no other way out of its loop. Leaving the test
    // early while the thread is still joinable would terminate the program, so no ASSERT belongs
    // between its start and here.
    stop = true;
    swapper.join();
    EXPECT_TRUE(prompt) << "blocked after " << loaded + refused << " loads";
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
    std::filesystem::remove(path);
    std::filesystem::remove(good);
}

TEST(CBitmapTest, TheTwoTimesFileIsUsedAboveScaleOne)
{
    TemporaryFolder folder;
    writeStrip(folder.file("led.png"), 10, 10, {kRedCColor});
    // A different colour from the 1x file, so the pixels tell which of the two was drawn.
    writeStrip(folder.file("led@2x.png"), 20, 20, {kBlueCColor});
    CBitmap bitmap(folder.file("led.png"));
    ASSERT_TRUE(bitmap.hasHighResolution());
    EXPECT_EQ(bitmap.getWidth(), 10.0) << "the size stays the 1x one, in points";

    CImageSurface one(20, 20, 1.0);
    one.context().drawBitmap(bitmap, CRect(5, 5, 15, 15));
    EXPECT_TRUE(coversExactly(one, CRect(5, 5, 15, 15), kRedCColor));
    CImageSurface two(20, 20, 2.0);
    two.context().drawBitmap(bitmap, CRect(5, 5, 15, 15));
    EXPECT_TRUE(coversExactly(two, CRect(5, 5, 15, 15), kBlueCColor));
    EXPECT_EQ(CBitmap::highResolutionPath("dir/led.png"), "dir/led@2x.png");
}

TEST(CBitmapTest, TheTwoTimesPixelsLandOneToOne)
{
    // Columns alternating black and white at 2x resolution come out unblurred at scale 2,
    // frame 1 of the 2x strip included.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_surface_t* image2x = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(image2x);
    for (int x = 0; x < 8; ++x)
    {
        cairo_set_source_rgb(cr, x % 2, x % 2, x % 2);
        cairo_rectangle(cr, x, 0, 1, 8);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    CBitmap bitmap(image, image2x);
    // The test gives up its own references before drawing, so the bitmap has to hold references of
    // its own.
    cairo_surface_destroy(image);
    cairo_surface_destroy(image2x);
    ASSERT_TRUE(bitmap.hasHighResolution());

    CImageSurface surface(10, 10, 2.0);
    surface.context().drawBitmap(bitmap, CRect(3, 3, 7, 5), CPoint(0, 2));
    // Pixels here are device pixels: the rectangle from (3, 3) to (7, 5) becomes columns 6 to 13
    // and rows 6 to 9. Column 6 shows source column 0, so even stays black and odd white; a shift
    // by one pixel would swap them.
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 14; ++x)
            EXPECT_EQ(surface.pixel(x, y), x % 2 ? kWhiteCColor : kBlackCColor) << x << "," << y;
    EXPECT_EQ(inkCount(surface), 4 * 8);
}

TEST(CBitmapTest, ATwoTimesVariantOfTheWrongSizeIsLeftOut)
{
    TemporaryFolder folder;
    writeStrip(folder.file("odd.png"), 10, 10, {kRedCColor});
    // Only the width is off, 19 where twice 10 is needed. The main picture must still load and be
    // used at scale 2.
    writeStrip(folder.file("odd@2x.png"), 19, 20, {kBlueCColor});
    CBitmap bitmap(folder.file("odd.png"));
    EXPECT_TRUE(bitmap.isLoaded());
    EXPECT_FALSE(bitmap.hasHighResolution());
    CImageSurface two(20, 20, 2.0);
    two.context().drawBitmap(bitmap, CRect(0, 0, 10, 10));
    // Pixel (10, 10) is point (5, 5) at scale 2, the middle of the drawn square.
    EXPECT_EQ(two.pixel(10, 10), kRedCColor);
}

} // namespace
