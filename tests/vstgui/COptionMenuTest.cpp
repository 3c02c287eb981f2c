/*
 * Drives an option menu with clicks and wheel turns and checks the entry it lands on, the calls
 * its listener hears and the text it draws. The control's value is the entry's index, so stepping
 * stops at the first and last entry instead of wrapping. Input goes through the driver of the test
 * frame, and that frame's listener records what the menu reports.
 */
#include "ControlProbes.h"
#include "DrawingProbe.h"

#include "platform/vstgui/COptionMenu.h"

#include <gtest/gtest.h>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

// Adds three entries, so the indexes run from 0 to 2, and the tests start from index 0.
COptionMenu* waveMenu(ControlFrame& ui, CControlOrientation orientation = kHorizontal)
{
    auto* menu = ui.add(new COptionMenu(CRect(0, 0, 120, 40), nullptr, 5, orientation));
    for (const char* name : {"Saw", "Square", "Triangle"})
        menu->addEntry(name);
    return menu;
}

TEST(OptionMenuTest, ClicksStepAndStopAtTheEnds)
{
    ControlFrame ui;
    COptionMenu* menu = waveMenu(ui);
    // The maximum follows the entries: three of them make the last index 2.
    EXPECT_EQ(menu->getMax(), 2.0f);
    const CPoint right(100, 20), left(20, 20);
    struct Step
    {
        CPoint where;
        int32_t index;
    };
    for (const Step& s : {Step{right, 1}, Step{right, 2}, Step{right, 2}, Step{left, 1},
                          Step{left, 0}, Step{left, 0}})
    {
        ui.driver->click(s.where);
        EXPECT_EQ(menu->getCurrentIndex(), s.index);
    }
    // Four real steps, each its own edit; the clicks at the ends made none.
    EXPECT_EQ(ui.listener.changes(), (std::vector<float>{1, 2, 1, 0}));
    // A step is reported as begin, change and end, so four steps make 4 * 3 = 12 calls.
    EXPECT_EQ(ui.listener.calls.size(), 12u);
}

TEST(OptionMenuTest, VerticalStepsWithTheUpperAndLowerHalves)
{
    ControlFrame ui;
    COptionMenu* menu = waveMenu(ui, kVertical);
    // The menu is 40 high: y = 30 is in the lower half and steps forward, y = 10 steps back. The
    // index goes 0, 1, 2, 1.
    ui.driver->click({60, 30});
    ui.driver->click({60, 30});
    ui.driver->click({60, 10});
    EXPECT_EQ(menu->getCurrentIndex(), 1);
}

TEST(OptionMenuTest, TheWheelSteps)
{
    ControlFrame ui;
    COptionMenu* menu = waveMenu(ui);
    ui.driver->wheel({60, 20}, 1.0f);
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    // A turn of -3 from index 1 would pass the first entry, so it must stop at 0.
    ui.driver->wheel({60, 20}, -3.0f);
    EXPECT_EQ(menu->getCurrentIndex(), 0);
    EXPECT_EQ(menu->getEntry(menu->getCurrentIndex()), "Saw");
}

TEST(OptionMenuTest, WithoutEntriesNothingHappens)
{
    ControlFrame ui;
    auto* menu = ui.add(new COptionMenu(CRect(0, 0, 120, 40)));
    ui.driver->click({100, 20});
    ui.driver->wheel({100, 20}, 1.0f);
    // An empty menu has no current entry, shown by -1, and asking for an entry gives an empty
    // string. The render at the end only has to get through without entries.
    EXPECT_EQ(menu->getCurrentIndex(), -1);
    EXPECT_EQ(menu->getEntry(0), "");
    EXPECT_TRUE(ui.listener.calls.empty());
    ui.render();
}

TEST(OptionMenuTest, DrawsTheCurrentEntry)
{
    ControlFrame ui;
    COptionMenu* menu = waveMenu(ui);
    const CColor text(255, 255, 0);
    menu->setColors(kBlackCColor, kBlackCColor, text);
    // Text ink between the arrows, and more of it for the longer name.
    const auto textPixels = [&]
    {
        auto picture = ui.render();
        int count = 0;
        // The text is yellow and the other colours black, so a pixel counts only when both red and
        // green are above half. This leaves out faint antialiased edges.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                count += picture->pixel(x, y).red > 128 && picture->pixel(x, y).green > 128;
        return count;
    };
    const int saw = textPixels();
    menu->setCurrent(2);
    const int triangle = textPixels();
    EXPECT_GT(saw, 20);
    EXPECT_GT(triangle, saw * 3 / 2);
    menu->removeAllEntries();
    // With no entries the count must fall to 0, which shows that the earlier counts held nothing
    // but the entry's text.
    EXPECT_EQ(textPixels(), 0);
}

} // namespace
