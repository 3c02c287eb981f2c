/*
 * Renders a meter into a picture and reads back from the pixels how many LEDs are lit, so the
 * tests judge what is seen rather than the control's value. The parameterised tests run for both
 * orientations, the first at two scales as well. Drawing is also what moves a falling meter on, so
 * the number and order of render calls matter. The last test draws from bitmaps in place of plain
 * colours.
 */
#include "ControlProbes.h"
#include "DrawingProbe.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CVuMeter.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

// Pixels are compared with these exactly, so a sample must fall well inside an LED and not on a
// blended edge.
const CColor kOff(0, 0, 255);
const CColor kOn(0, 255, 0);

// The lit LEDs counted from the picture, sampling each LED's middle: from the bottom when
// vertical, from the left when horizontal. -1 when the lit ones do not form one run from there.
int litLeds(CImageSurface& picture, const CRect& meter, int leds, bool vertical)
{
    int lit = 0;
    bool gap = false;
    for (int i = 0; i < leds; ++i)
    {
        // The half step aims at the middle: with 10 LEDs on a meter from y = 20 to 120, the first
        // sample lies at 0.05 of the height, y = 115.
        const double along = (i + 0.5) / leds;
        const CPoint middle =
            vertical ? CPoint(meter.getCenter().x, meter.bottom - along * meter.getHeight())
                     : CPoint(meter.left + along * meter.getWidth(), meter.getCenter().y);
        // Points become pixels through the picture's scale, so y = 115 is read from row 230 at
        // scale 2.
        const CColor colour = picture.pixel(static_cast<int>(middle.x * picture.getScaleFactor()),
                                            static_cast<int>(middle.y * picture.getScaleFactor()));
        // A lit LED after an unlit one means that the run is broken or starts at the wrong end.
        if (colour == kOn && gap)
            return -1;
        lit += colour == kOn;
        gap = gap || colour != kOn;
    }
    return lit;
}

struct MeterCase
{
    const char* name;
    CControlOrientation orientation;
    CRect rect;
};

class VuMeterTest : public ::testing::TestWithParam<MeterCase>
{
};

TEST_P(VuMeterTest, LightsTheValuesShareOfTheLeds)
{
    const MeterCase& c = GetParam();
    for (double scale : {1.0, 2.0})
    {
        struct Level
        {
            float value;
            int lit;
        };
        for (const Level& level :
             {Level{0.0f, 0}, Level{0.5f, 5}, Level{0.74f, 7}, Level{1.0f, 10}})
        {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " value " << level.value);
            // A new frame and meter for each level, so no fall from an earlier, higher value can
            // enter the count.
            ControlFrame ui;
            auto* meter = ui.add(new CVuMeter(c.rect, 10, c.orientation));
            meter->setColors(kOff, kOn);
            meter->setValue(level.value);
            auto picture = ui.render(scale);
            EXPECT_EQ(litLeds(*picture, c.rect, 10, c.orientation == kVertical), level.lit);
        }
    }
}

TEST_P(VuMeterTest, FallsByTheDecreaseStepEachDraw)
{
    const MeterCase& c = GetParam();
    ControlFrame ui;
    auto* meter = ui.add(new CVuMeter(c.rect, 10, c.orientation));
    meter->setColors(kOff, kOn);
    meter->setDecreaseStepValue(0.3f);
    meter->setValue(1.0f);
    // Draws the full level once, so the meter has something to fall from when the value drops to
    // zero.
    ui.render();
    meter->setValue(0.0f);
    const bool vertical = c.orientation == kVertical;
    // The shown level goes 0.7, 0.4, 0.1 and then 0, as the last step of 0.3 must stop at the
    // value and not go below it.
    for (int lit : {7, 4, 1, 0})
    {
        SCOPED_TRACE(lit);
        // Empties the region before the draw, so that whatever is in it afterwards was asked for
        // by the draw itself.
        ui.frame->takeInvalidRegion();
        EXPECT_EQ(litLeds(*ui.render(), c.rect, 10, vertical), lit);
        // Still falling, it asks for the next redraw; once there, for none.
        EXPECT_EQ(ui.frame->getInvalidRegion().getRects().empty(), lit == 0);
    }
    meter->setValue(0.9f);
    EXPECT_EQ(litLeds(*ui.render(), c.rect, 10, vertical), 9) << "rises at once";
}

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores.
std::string meterName(const ::testing::TestParamInfo<MeterCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Orientations, VuMeterTest,
                         ::testing::Values(MeterCase{"Vertical", kVertical, CRect(20, 20, 40, 120)},
                                           MeterCase{"Horizontal", kHorizontal,
                                                     CRect(20, 20, 220, 36)}),
                         meterName);

TEST(VuMeterBitmapTest, ShowsTheOnPictureOverTheLitPart)
{
    CImageSurface on(20, 100), off(20, 100);
    on.clear(kOn);
    off.clear(kOff);
    ControlFrame ui;
    const CRect rect(20, 20, 40, 120);
    auto* meter =
        ui.add(new CVuMeter(rect, 4, kVertical, CBitmap(on.surface()), CBitmap(off.surface())));
    meter->setValue(0.5f);
    auto picture = ui.render();
    // Half of 4 LEDs is 2, or 50 of the 100 points, so the lit part runs from 70 to 120: row 69 is
    // the last one off and row 119 the last one lit.
    EXPECT_EQ(picture->pixel(30, 69), kOff);
    EXPECT_EQ(picture->pixel(30, 70), kOn);
    EXPECT_EQ(picture->pixel(30, 119), kOn);
    EXPECT_EQ(meter->getLitRect(), CRect(20, 70, 40, 120));
}

} // namespace
