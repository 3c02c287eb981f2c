#include "editor/CTextEditKiv.h"
#include "editor/CTextLabelKiv.h"

#include "vstgui/ControlProbes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;

constexpr CRect kField(10, 10, 110, 30);

TEST(CUnitsTextTest, LabelsAndEditsAppendTheirUnitsToEveryText)
{
    struct Case
    {
        const char* units;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Hz", "440.00", "440.00 Hz"},
        {"", "440.00", "440.00"},
        {"Hz", "", " Hz"},
        // Every call appends, even to a text that carries the units already.
        {"Hz", "440.00 Hz", "440.00 Hz Hz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << '"' << c.units << "\" \"" << c.text << '"');
        CTextLabelKiv label(kField, "title", CBitmap(), 0);
        CTextEditKiv edit(kField, nullptr, 3, "title", CBitmap(), 0);
        label.m_units = c.units;
        edit.m_units = c.units;
        label.setText(c.text);
        edit.setText(c.text);
        EXPECT_EQ(label.getText(), c.shown);
        EXPECT_EQ(edit.getText(), c.shown);
    }
}

TEST(CUnitsTextTest, TheTitleAtConstructionShowsWithoutUnits)
{
    CTextLabelKiv label(kField, "Cutoff", CBitmap(), kNoFrame);
    label.m_units = "Hz";
    EXPECT_EQ(label.getText(), "Cutoff");
    EXPECT_EQ(label.getStyle(), kNoFrame);
}

// A units edit in a frame showing text, focused by a click at its right end.
CTextEditKiv* focusedEdit(ControlFrame& frame, const char* units, const char* text)
{
    auto* edit = frame.add(new CTextEditKiv(kField, nullptr, 3, "", CBitmap(), 0));
    edit->m_units = units;
    edit->setText(text);
    frame.driver->click(CPoint(100, 20));
    return edit;
}

// Typing edits the bare text; the units join it when the edit commits, before the listener
// (the editor) reads it.
TEST(CUnitsTextTest, ATypedTextGetsTheUnitsWhenCommitted)
{
    ControlFrame frame;
    CTextEditKiv* edit = focusedEdit(frame, "Hz", "100.00");
    frame.driver->pressKey(VirtualKey::End);
    for (int i = 0; i < 9; ++i)
        frame.driver->pressKey(VirtualKey::Backspace);
    EXPECT_EQ(edit->getText(), "") << "what is typed carries no units";
    frame.driver->typeText("250");
    EXPECT_EQ(edit->getText(), "250");
    frame.driver->pressKey(VirtualKey::Enter);
    EXPECT_EQ(edit->getText(), "250 Hz");
    EXPECT_TRUE(frame.listener.oneEdit());
}

TEST(CUnitsTextTest, EscapeBringsBackTheTextWithItsUnitsOnce)
{
    ControlFrame frame;
    CTextEditKiv* edit = focusedEdit(frame, "dB", "-6.00");
    frame.driver->typeText("1");
    frame.driver->pressKey(VirtualKey::Escape);
    EXPECT_EQ(edit->getText(), "-6.00 dB");
    EXPECT_TRUE(frame.listener.calls.empty());
}

} // namespace
