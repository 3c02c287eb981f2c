/*
 * Checks text editing from the first click to the commit or cancel, and the plain value display as
 * well. A click gives the edit the focus and places the caret, and keys then change the text at
 * once. The listener hears of it only when Enter, a loss of focus or removal from the frame
 * commits a text that differs from the one at the start. Carets are byte offsets into UTF-8 text
 * but move by whole characters. Further tests compute click positions from measured text widths
 * and probe pixels for the caret, the frame and the corners.
 */
#include "ControlProbes.h"

#include "platform/vstgui/CTextEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace VSTGUI;
using namespace VSTGUI::testing;
using Kinds = std::vector<std::string>;

// Two text edits, one above the other; the listener hears the first.
class TextEditTest : public ::testing::Test
{
protected:
    TextEditTest()
    {
        edit = ui.add(new CTextEdit(CRect(10, 10, 210, 40), nullptr, 1, "440"));
        other = new CTextEdit(CRect(10, 60, 210, 90), nullptr, 2, "other");
        // Added straight to the frame and built with a null listener, so edits made here stay out
        // of the listener's record.
        ui.frame->addView(other);
    }

    // The click at x = 100 falls to the right of the short text and puts the caret at its end.
    // Three backspaces then clear up to three characters, enough for "440"; a longer text would
    // keep its beginning.
    void replaceWith(const std::string& text)
    {
        ui.driver->click({100, 25});
        for (int i = 0; i < 3; ++i)
            ui.driver->pressKey(VirtualKey::Backspace);
        ui.driver->typeText(text);
    }

    ControlFrame ui;
    CTextEdit* edit = nullptr;
    CTextEdit* other = nullptr;
};

TEST_F(TextEditTest, EnterCommitsTheTypedText)
{
    // The range has to be widened first, so that 880 lies inside it when the text is turned into a
    // value.
    edit->setMax(20000.0f);
    edit->setStringToValueFunction(
        [](const std::string& text, float& value)
        {
            value = std::stof(text);
            return true;
        });
    replaceWith("880");
    EXPECT_TRUE(edit->isEditingText());
    EXPECT_TRUE(ui.listener.calls.empty()) << "nothing is told while typing";
    EXPECT_TRUE(ui.driver->pressKey(VirtualKey::Enter));
    EXPECT_EQ(edit->getText(), "880");
    EXPECT_FLOAT_EQ(edit->getValue(), 880.0f);
    // The commit is one complete edit, in this order, even though several keys were typed.
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed", "end"}));
    EXPECT_FALSE(edit->isEditingText());
    EXPECT_EQ(ui.frame->getFocusView(), nullptr);
}

TEST_F(TextEditTest, EscapeRestoresTheOldText)
{
    replaceWith("12");
    // The text already changes while typing, so Escape has to bring back the text from before the
    // click.
    EXPECT_EQ(edit->getText(), "12");
    ui.driver->pressKey(VirtualKey::Escape);
    EXPECT_EQ(edit->getText(), "440");
    EXPECT_FALSE(edit->isEditingText());
    EXPECT_TRUE(ui.listener.calls.empty());
    // Escape also gave up the focus, so no view takes the key and typing reports false.
    EXPECT_FALSE(ui.driver->typeText("9")) << "keys go nowhere after editing";
    EXPECT_EQ(edit->getText(), "440");
}

TEST_F(TextEditTest, LosingTheFocusCommits)
{
    replaceWith("55");
    // The point (100, 75) lies in the second edit. Taking the focus there makes the first one
    // commit, and the second starts editing without a call to the listener.
    ui.driver->click({100, 75});
    EXPECT_EQ(edit->getText(), "55");
    EXPECT_FALSE(edit->isEditingText());
    EXPECT_TRUE(other->isEditingText());
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed", "end"}));
}

TEST_F(TextEditTest, CommittingTheSameTextTellsNobody)
{
    ui.driver->click({100, 25});
    // Removing the last "0" and typing it again ends with "440", the text at the start. The
    // comparison is between texts, not whether keys were pressed.
    ui.driver->pressKey(VirtualKey::Backspace);
    ui.driver->typeText("0");
    ui.driver->pressKey(VirtualKey::Enter);
    EXPECT_TRUE(ui.listener.calls.empty());
}

TEST_F(TextEditTest, CaretKeysEditByCharacterNotByte)
{
    edit->setText("abc");
    ui.driver->click({100, 25});
    struct Step
    {
        VirtualKey key;
        const char* typed;
        const char* text;
        size_t caret;
    };
    // "é" is two bytes; "€" three.
    for (const Step& s :
         {Step{VirtualKey::Left, "", "abc", 2}, Step{VirtualKey::Left, "é", "aébc", 3},
          Step{VirtualKey::Home, "€", "€aébc", 3}, Step{VirtualKey::Right, "", "€aébc", 4},
          Step{VirtualKey::Delete, "", "€abc", 4}, Step{VirtualKey::Backspace, "", "€bc", 3},
          Step{VirtualKey::Backspace, "", "bc", 0}, Step{VirtualKey::Backspace, "", "bc", 0},
          Step{VirtualKey::End, "", "bc", 2}, Step{VirtualKey::Delete, "", "bc", 2}})
    {
        SCOPED_TRACE(s.text);
        EXPECT_TRUE(ui.driver->pressKey(s.key));
        ui.driver->typeText(s.typed);
        EXPECT_EQ(edit->getText(), s.text);
        EXPECT_EQ(edit->getCaret(), s.caret);
    }
}

TEST_F(TextEditTest, ControlCharactersAndShortcutsAreNotTyped)
{
    ui.driver->click({100, 25});
    // A result of false tells the caller that the edit did not take the key, even though it has
    // the focus.
    EXPECT_FALSE(ui.driver->pressKey(VstKeyCode::fromCharacter(U'\t')));
    EXPECT_FALSE(ui.driver->pressKey(VstKeyCode::fromCharacter(U'a', kModifierControl)));
    EXPECT_FALSE(ui.driver->pressKey(VirtualKey::Up));
    EXPECT_EQ(edit->getText(), "440");
}

TEST_F(TextEditTest, RemovedWhileEditingCommitsAndLetsGo)
{
    replaceWith("7");
    // Removal must commit and clear the focus, or the frame would go on sending keys to a view it
    // no longer holds. From here on only the frame and the listener are checked, not the removed
    // edit.
    ui.frame->removeView(edit);
    EXPECT_EQ(ui.frame->getFocusView(), nullptr);
    EXPECT_EQ(ui.listener.kinds(), (Kinds{"begin", "changed", "end"}));
}

TEST_F(TextEditTest, DrawsTheCaretOnlyWhileEditing)
{
    edit->setText("");
    // Text is white, and background and frame are black, so a white pixel at the probe can only
    // come from the caret or a letter.
    edit->setFontColor(kWhiteCColor);
    edit->setBackColor(kBlackCColor);
    edit->setFrameColor(kBlackCColor);
    // The caret of an empty left-aligned text sits at the inset, in the middle rows.
    const int x = 10 + static_cast<int>(CParamDisplay::kTextInset);
    EXPECT_EQ(ui.render()->pixel(x, 25), kBlackCColor);
    ui.driver->click({100, 25});
    EXPECT_EQ(ui.render()->pixel(x, 25), kWhiteCColor);
    ui.driver->typeText("W");
    auto picture = ui.render();
    EXPECT_NE(picture->pixel(x, 25), kWhiteCColor) << "the caret moved past the letter";
    ui.driver->pressKey(VirtualKey::Escape);
    EXPECT_EQ(ui.render()->pixel(x, 25), kBlackCColor);
}

// Where a text edit's text starts, by its alignment, and how wide its parts are, measured in
// the edit's font.
class TextMeasure
{
public:
    // The font is taken over once, here, so a later change to the edit's font is not followed.
    // Text, size and alignment are read afresh on each call. The edit must outlive this object,
    // which keeps only a reference.
    explicit TextMeasure(const CTextEdit& edit) : m_edit(edit)
    {
        m_surface.context().setFont(edit.getFont());
    }

    CCoord width(const std::string& text) { return m_surface.context().getStringWidth(text); }

    // The inset is taken off both sides, and the alignment decides how much of the free space lies
    // left of the text. With 40 points of text in an inner width of 190, 150 are free: the text
    // starts 75 in when centred, 150 when right-aligned and 0 when left-aligned.
    CCoord textLeft()
    {
        CRect box = m_edit.getViewSize();
        box.inset(CParamDisplay::kTextInset, 0);
        const CCoord free = box.getWidth() - width(m_edit.getText());
        switch (m_edit.getHoriAlign())
        {
        case kCenterText:
            return box.left + free / 2.0;
        case kRightText:
            return box.left + free;
        default:
            return box.left;
        }
    }

private:
    const CTextEdit& m_edit;
    // Nothing is drawn on this surface; it only supplies a context to measure with, so one point
    // each way is enough.
    CImageSurface m_surface{1, 1};
};

TEST(TextEditCaretTest, AClickPutsTheCaretAtTheNearestCharacterBoundary)
{
    struct Case
    {
        const char* name;
        CHoriTxtAlign align;
        const char* text;
        size_t boundary; // byte offset clicked near
        CCoord nudge;    // from the boundary, in points
        const char* typed;
    };
    // Characters here are at least 5 points wide, so 1.5 points off a boundary is nearest to
    // it. "é" is two bytes, "€" three.
    const Case cases[] = {
        {"left, just after", kLeftText, "abcdef", 2, 1.5, "abXcdef"},
        {"left, just before", kLeftText, "abcdef", 3, -1.5, "abcXdef"},
        {"centre, just after", kCenterText, "abcdef", 1, 1.5, "aXbcdef"},
        {"centre, just before", kCenterText, "abcdef", 4, -1.5, "abcdXef"},
        {"right, just after", kRightText, "abcdef", 5, 1.5, "abcdeXf"},
        {"right, just before", kRightText, "abcdef", 1, -1.5, "aXbcdef"},
        {"left of the text", kRightText, "abcdef", 0, -8.0, "Xabcdef"},
        {"right of the text", kLeftText, "abcdef", 6, 8.0, "abcdefX"},
        {"after a two-byte character", kCenterText, "aéb€c", 3, 1.5, "aéXb€c"},
        {"before a three-byte character", kLeftText, "aéb€c", 4, -1.5, "aébX€c"},
        {"after a three-byte character", kRightText, "aéb€c", 7, 1.5, "aéb€Xc"},
    };
    for (const Case& c : cases)
    {
        // Placing the caret is tried both with the click that starts the editing and with a later
        // one. For the second, a click near the left edge opens the edit first.
        for (const bool alreadyEditing : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (alreadyEditing ? ", while editing" : ", to start"));
            ControlFrame ui;
            auto* edit = ui.add(new CTextEdit(CRect(10, 10, 210, 40), nullptr, 1, c.text));
            edit->setHoriAlign(c.align);
            TextMeasure measure(*edit);
            // The prefix is cut by bytes, so a boundary must not split a character: in "aéb€c", 3
            // ends after "é" (1 + 2) and 7 after "€" (1 + 2 + 1 + 3).
            const CCoord x = measure.textLeft() +
                             measure.width(std::string(c.text).substr(0, c.boundary)) + c.nudge;
            if (alreadyEditing)
            {
                ui.driver->click({12, 25});
                ASSERT_TRUE(edit->isEditingText());
            }
            ui.driver->click({x, 25});
            EXPECT_TRUE(edit->isEditingText());
            EXPECT_EQ(edit->getCaret(), c.boundary);
            ui.driver->typeText("X");
            EXPECT_EQ(edit->getText(), c.typed);
        }
    }
}

TEST(TextEditCaretTest, TextThatIsNotUtf8PutsTheCaretAtItsEnd)
{
    ControlFrame ui;
    auto* edit =
        ui.add(new CTextEdit(CRect(10, 10, 210, 40), nullptr, 1, std::string("ab\xff") + "cd"));
    ui.driver->click({16, 25});
    // The click is near the left edge, yet the caret goes to the end, after all 5 bytes.
    EXPECT_EQ(edit->getCaret(), 5u);
}

TEST(ParamDisplayTest, ShowsTheValueThroughItsFunction)
{
    CParamDisplay display(CRect(0, 0, 80, 20));
    display.setValue(0.25f);
    EXPECT_EQ(display.getDisplayText(), "0.25");
    display.setValueToStringFunction(
        [](float value) { return std::to_string(static_cast<int>(value * 100)) + " %"; });
    EXPECT_EQ(display.getDisplayText(), "25 %");
    // A null function brings back the built-in number format.
    display.setValueToStringFunction(nullptr);
    EXPECT_EQ(display.getDisplayText(), "0.25");
}

TEST(ParamDisplayTest, StyleFlagsDropTheFrameAndRoundTheCorners)
{
    const CColor back(0, 0, 255);
    const CColor frame(255, 0, 0);
    struct Case
    {
        const char* name;
        int32_t style;
        CColor edge; // at the middle of the left edge
        uint8_t cornerAlpha;
    };
    for (const Case& c : {Case{"framed", 0, frame, 255}, Case{"no frame", kNoFrame, back, 255},
                          Case{"round", kRoundRectStyle, frame, 0}})
    {
        SCOPED_TRACE(c.name);
        ControlFrame ui;
        auto* display = ui.add(new CParamDisplay(CRect(0, 0, 80, 20)));
        display->setBackColor(back);
        display->setFrameColor(frame);
        display->setStyle(c.style);
        auto picture = ui.render();
        // Without a frame the background reaches the outermost column. With round corners the
        // corner pixel is left unpainted, so its alpha is 0, while the middle of the edge still
        // shows the frame.
        EXPECT_EQ(picture->pixel(0, 10), c.edge);
        EXPECT_EQ(picture->pixel(0, 0).alpha, c.cornerAlpha);
    }
}

} // namespace
