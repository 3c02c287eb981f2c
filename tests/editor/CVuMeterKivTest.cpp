/*
 * Draws meters into an off-screen frame and judges them by the colour of single pixels. The
 * pictures are painted by the helpers, saved as PNG files and loaded back, with colours chosen so
 * that a pixel tells lit from dark, or which film frame is shown. A test sets a value and then
 * renders, and the redraw is what moves a bar, so the number of renders between two values
 * matters. LED bars, the two-LED lamp and film strip needles share the one class, told apart by
 * constructor arguments.
 */
#include "editor/CVuMeterKiv.h"

#include "Pictures.h"

#include "platform/vstgui/CDrawContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;
using korvane::test::savePicture;

// Far enough apart for isOn and isOff: this green, 230, is above 200, while the dark red below has
// red 90, above 70, and green 20, under 40.
const CColor kOn(40, 230, 90);
const CColor kOff(90, 20, 20);
constexpr int kFrames = 80;
constexpr int kFrameHeight = 65;
// Red has 8 bits, which limits the step: the last frame, 79, gets 237, while a step of 4 would
// need 316 and wrap round.
constexpr int kFrameStep = 3; // frame k is painted with red 3k

// A picture painted by paint, saved as a PNG and loaded back as the meters load theirs.
CBitmap paintedBitmap(const std::string& name, CCoord width, CCoord height,
                      const std::function<void(CDrawContext&)>& paint)
{
    CImageSurface surface(width, height);
    paint(surface.context());
    // The name is also the file name, so a second picture of the same name replaces the first
    // file.
    const std::string path = ::testing::TempDir() + "/" + name + ".png";
    // An ASSERT would not compile here, as it needs a function that returns void.
    EXPECT_TRUE(surface.writePNG(path));
    return CBitmap(path);
}

CBitmap solid(const std::string& name, CCoord width, CCoord height, const CColor& colour)
{
    return paintedBitmap(name, width, height,
                         [&](CDrawContext& context)
                         {
                             context.setFillColor(colour);
                             context.drawRect(CRect(0, 0, width, height), kDrawFilled);
                         });
}

// A film strip whose frame k is a plain colour with red 3k.
CBitmap strip()
{
    // 80 frames of 65 points stacked downwards make a picture 5200 points high; frame k starts at
    // 65k.
    return paintedBitmap(
        "strip", 4, kFrames * kFrameHeight,
        [](CDrawContext& context)
        {
            for (int k = 0; k < kFrames; ++k)
            {
                context.setFillColor(CColor(static_cast<uint8_t>(k * kFrameStep), 40, 40));
                context.drawRect(CRect(0, k * kFrameHeight, 4, (k + 1) * kFrameHeight),
                                 kDrawFilled);
            }
        });
}

bool isOn(const CColor& pixel)
{
    return pixel.green > 200;
}

bool isOff(const CColor& pixel)
{
    return pixel.red > 70 && pixel.green < 40;
}

// The frame of the strip an analog meter shows, read from its pixels.
int shownFrame(ControlFrame& frame, const CRect& meter)
{
    const auto picture = frame.render();
    // Samples one pixel in from the left edge and 32 rows down, the middle of a 65-row frame, so
    // that a blurred frame border cannot disturb the reading.
    const CColor pixel = picture->pixel(static_cast<int>(meter.left) + 1,
                                        static_cast<int>(meter.top) + kFrameHeight / 2);
    // Undoes the painting: frame 39 has red 117, and 117 / 3 = 39.
    return pixel.red / kFrameStep;
}

// y runs downwards, so an upward bar at 0.7 lights rows 30 to 100: row 35 is lit and row 25 is
// dark. The two points lie 5 to either side of the edge, in neighbouring LEDs of 10 points.
struct BarCase
{
    const char* name;
    CControlOrientation style;
    bool inverted;
    float value;
    CPoint lit;  // a point inside the lit part
    CPoint dark; // a point inside the dark part
};

TEST(CVuMeterKivTest, LedBarsGrowUpDownRightOrLeft)
{
    // A 10-LED bar 100 points long; 0.7 lights 70 points.
    const BarCase cases[] = {
        {"up", kVertical, false, 0.7f, {5, 35}, {5, 25}},
        {"down", kVertical, true, 0.7f, {5, 65}, {5, 75}},
        {"right", kHorizontal, false, 0.7f, {65, 5}, {75, 5}},
        {"left", kHorizontal, true, 0.7f, {35, 5}, {25, 5}},
    };
    for (const BarCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool vertical = c.style == kVertical;
        // The long side follows the orientation, so 0.7 means 70 points in each case.
        const CRect size(0, 0, vertical ? 10 : 100, vertical ? 100 : 10);
        ControlFrame frame;
        auto* meter = frame.add(new CVuMeterKiv(
            size, solid("on", size.getWidth(), size.getHeight(), kOn),
            solid("off", size.getWidth(), size.getHeight(), kOff), 10, c.inverted, false, c.style));
        // No ballistics: the bar shows the value at the first redraw.
        meter->setValue(c.value);
        const auto picture = frame.render();
        EXPECT_TRUE(isOn(picture->pixel(static_cast<int>(c.lit.x), static_cast<int>(c.lit.y))));
        EXPECT_TRUE(isOff(picture->pixel(static_cast<int>(c.dark.x), static_cast<int>(c.dark.y))));
    }
}

TEST(CVuMeterKivTest, TwoLedsMakeALampOnFromHalfWithoutDecay)
{
    const CRect size(0, 0, 10, 40);
    ControlFrame frame;
    auto* lamp = frame.add(new CVuMeterKiv(size, solid("on", 10, 40, kOn),
                                           solid("off", 10, 40, kOff), 2, false, false, kVertical));
    struct Step
    {
        float value;
        bool lit;
    };
    // The steps run on one lamp, so their order counts. Going from 1.0 to 0.0 in a single redraw
    // is what shows that nothing decays.
    for (const Step& step :
         {Step{0.5f, true}, Step{0.49f, false}, Step{1.0f, true}, Step{0.0f, false}})
    {
        SCOPED_TRACE(step.value);
        lamp->setValue(step.value);
        const auto picture = frame.render();
        // Rows near the top, middle and bottom must agree, because the lamp switches as a whole
        // and not by halves.
        for (int y : {2, 20, 38})
            EXPECT_EQ(isOn(picture->pixel(5, y)), step.lit) << "row " << y;
    }
}

TEST(CVuMeterKivTest, AFallingBarDropsOneStepPerRedraw)
{
    ControlFrame frame;
    auto* meter =
        frame.add(new CVuMeterKiv(CRect(0, 0, 10, 100), solid("on", 10, 100, kOn),
                                  solid("off", 10, 100, kOff), 10, false, false, kVertical));
    meter->setValue(1.0f);
    // The bar falls from what the last redraw showed, so the full level has to be drawn once
    // before the value drops.
    frame.render();
    meter->setValue(0.0f);
    const auto picture = frame.render();
    // Each LED is 10 rows high. After one redraw rows 0 to 10 are dark, and row 15, in the second
    // LED, is still lit although the value is already 0.
    EXPECT_TRUE(isOff(picture->pixel(5, 5))) << "one LED went dark";
    EXPECT_TRUE(isOn(picture->pixel(5, 15)));
}

TEST(CVuMeterKivTest, AnalogNeedleShowsTheFrameOfTheLevel)
{
    struct Case
    {
        const char* name;
        bool inverted;
        float value;
        int frame;
    };
    // Half of the last frame, 79, is 39.5, which is cut to 39. In the inverted rest case 3315 is
    // the start of a whole frame: 3315 / 65 = 51.
    const Case cases[] = {
        {"full", false, 1.0f, 79},
        {"rest", false, 0.0f, 0},
        {"half", false, 0.5f, 39},
        // Inverted: rests at the zero frame's neighbour, floor(79 * 65 * 52/80) = 3337 -> 3315.
        {"inverted rest", true, 0.0f, 51},
        {"inverted full", true, 1.0f, 0},
    };
    // Placed away from the origin, so that mixing up view and strip coordinates would show a wrong
    // frame.
    const CRect size(20, 10, 24, 10 + kFrameHeight);
    const CBitmap film = strip();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlFrame frame;
        auto* meter =
            frame.add(new CVuMeterKiv(size, film, CBitmap(), kFrames, c.inverted, true, kVertical));
        meter->setValue(c.value);
        EXPECT_EQ(shownFrame(frame, size), c.frame);
    }
}

TEST(CVuMeterKivTest, AnalogMeterWithoutAFrameHeightShowsTheFirstFrame)
{
    const CRect size(0, 0, 4, kFrameHeight);
    ControlFrame frame;
    auto* meter =
        frame.add(new CVuMeterKiv(size, strip(), CBitmap(), kFrames, false, true, kVertical));
    // These zeros are also what the factory gives a name without numbers, such as
    // AnalogMeterViewX. A full level must then stay on frame 0 instead of going to 79.
    meter->m_frameHeight = 0;
    meter->m_zeroFrame = 0;
    meter->setValue(1.0f);
    EXPECT_EQ(shownFrame(frame, size), 0);
}

TEST(CVuMeterKivTest, ResizedBarSpansTheNewView)
{
    ControlFrame frame;
    auto* meter =
        frame.add(new CVuMeterKiv(CRect(0, 0, 10, 50), solid("on", 10, 100, kOn),
                                  solid("off", 10, 100, kOff), 10, true, false, kVertical));
    // The bar was built 50 high and grows downwards. Row 95 is lit at full level only if the bar
    // follows the new height of 100.
    meter->setViewSize(CRect(0, 0, 10, 100));
    meter->setValue(1.0f);
    const auto picture = frame.render();
    EXPECT_TRUE(isOn(picture->pixel(5, 95)));
}

TEST(CVuMeterKivTest, NothingIsDrawnWithoutAnOnPicture)
{
    ControlFrame frame;
    auto* meter = frame.add(new CVuMeterKiv(
        CRect(0, 0, 10, 100), CBitmap(), solid("off", 10, 100, kOff), 10, false, false, kVertical));
    meter->setValue(0.5f);
    const auto picture = frame.render();
    // At half level row 5 lies in the dark part, so an off picture drawn by itself would be seen
    // here.
    EXPECT_FALSE(isOff(picture->pixel(5, 5)));
    // Drawing nothing still counts as a redraw, so the meter does not stay marked for another.
    EXPECT_FALSE(meter->isDirty());
}

TEST(CVuMeterKivTest, SavesAPictureOfTheMeters)
{
    ControlFrame frame;
    const CBitmap on = paintedBitmap(
        "leds", 12, 120,
        [](CDrawContext& context)
        {
            for (int i = 0; i < 12; ++i)
            {
                // The top three of the twelve LEDs are red. The first meter, at 0.75, lights 9 of
                // 12 from the bottom and so stops just below them.
                context.setFillColor(i < 3 ? CColor(240, 60, 40) : CColor(60, 230, 90));
                context.drawRect(CRect(1, i * 10 + 1, 11, i * 10 + 9), kDrawFilled);
            }
        });
    const CBitmap off = solid("dark", 12, 120, CColor(30, 40, 34));
    const float levels[] = {0.75f, 0.4f};
    for (int i = 0; i < 2; ++i)
    {
        // The second meter is inverted and grows downwards, so the picture shows both directions
        // side by side.
        auto* meter = frame.add(new CVuMeterKiv(CRect(10 + i * 20, 10, 22 + i * 20, 130), on, off,
                                                12, i == 1, false, kVertical));
        meter->setValue(levels[i]);
    }
    auto* needle = frame.add(new CVuMeterKiv(CRect(60, 10, 64, 10 + kFrameHeight), strip(),
                                             CBitmap(), kFrames, false, true, kVertical));
    needle->setValue(0.6f);
    savePicture(frame, "vumeters.png");
}

} // namespace
