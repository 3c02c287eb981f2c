/*
 * Saves small pictures into the test's temporary folder, sends CSynthViews a request that names
 * them, and checks the LED bar that comes back. The request holds bare pointers to its texts, so
 * each test keeps the folder string alive for as long as the request is used. One test follows a
 * meter from creation through a level change and release() to the last forget(); the other expects
 * null when the off image cannot be had.
 */
#include "editor/CSynthViews.h"

#include "editor/CVuMeterKiv.h"
#include "frame/PlugInRecords.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CImageSurface.h"
#include "synth/IOutputMeter.h"

#include <gtest/gtest.h>

#include <string>

// The output meters the editor's views make for the synth: an LED bar of the request's
// rectangle and images, handed over with one reference for the editor.

namespace
{
using namespace VSTGUI;

// A plain picture saved where a request's resource folder points.
void writeImage(const std::string& path)
{
    CImageSurface surface(240, 8);
    surface.context().setFillColor(CColor(40, 230, 90));
    surface.context().drawRect(CRect(0, 0, 240, 8), kDrawFilled);
    // A failed ASSERT leaves just this helper; the calling test carries on and then fails where
    // the image is missed.
    ASSERT_TRUE(surface.writePNG(path));
}

// resourceFolder stays unset here because its text belongs to the caller; the other texts are
// literals, so the returned copy can keep pointing at them.
EditorMessage meterRequest(int32_t width, int32_t height, int32_t subPixmaps)
{
    EditorMessage msg;
    msg.code = customViewRequest;
    msg.viewName = "OutputMeterL";
    msg.left = 10;
    msg.top = 20;
    msg.right = 10 + width;
    msg.bottom = 20 + height;
    msg.subPixmaps = subPixmaps;
    msg.bitmapName = "meter_on.png";
    msg.offBitmapName = "meter_off.png";
    return msg;
}

TEST(CSynthViewsTest, AMeterIsABarOfTheRequestsPlaceAndImages)
{
    const std::string folder = ::testing::TempDir();
    writeImage(folder + "/meter_on.png");
    writeImage(folder + "/meter_off.png");
    CSynthViews views;

    // The longer side decides the direction: 240 by 8 lies horizontal, 8 by 240 stands vertical. A
    // subPixmaps of 12 gives 12 LEDs, while 0 falls back to 30.
    const struct
    {
        const char* what;
        int32_t width, height, subPixmaps;
        int32_t leds;
        CControlOrientation orientation;
    } cases[] = {
        {"wide, the description's LEDs", 240, 8, 12, 12, kHorizontal},
        {"tall, the default LEDs", 8, 240, 0, 30, kVertical},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EditorMessage request = meterRequest(c.width, c.height, c.subPixmaps);
        request.resourceFolder = folder.c_str();
        IOutputMeter* meter = views.createOutputMeter(request);
        ASSERT_NE(meter, nullptr);
        auto* bar = dynamic_cast<CVuMeterKiv*>(static_cast<CView*>(meter->view()));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getViewSize(), CRect(10, 20, 10 + c.width, 20 + c.height));
        EXPECT_EQ(bar->getNbLed(), c.leds);
        EXPECT_EQ(bar->getOrientation(), c.orientation);
        meter->setLevel(0.5f);
        EXPECT_EQ(bar->getValue(), 0.5f);
        // Drops the synth's hold on the bar without destroying it, which is why bar can still be
        // read below and needs its own forget().
        meter->release();
        EXPECT_EQ(bar->getNbReference(), 1) << "only the editor's reference is left";
        bar->forget();
    }
}

TEST(CSynthViewsTest, NoMeterWithoutBothImages)
{
    const std::string folder = ::testing::TempDir();
    writeImage(folder + "/meter_on.png");
    CSynthViews views;
    for (const char* off : {"", "missing.png"})
    {
        SCOPED_TRACE(off);
        EditorMessage request = meterRequest(240, 8, 30);
        request.resourceFolder = folder.c_str();
        request.offBitmapName = off;
        EXPECT_EQ(views.createOutputMeter(request), nullptr);
    }
}

} // namespace
