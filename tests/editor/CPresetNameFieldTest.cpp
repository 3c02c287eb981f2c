#include "synth/SynthFixture.h"

#include "editor/CSynthViews.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CFrameDriver.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/VstKeyCode.h"

// The preset-name field the synth asks the editor's views for: a real text edit of the toolkit,
// in a frame the way the editor holds it.

namespace
{
namespace Id = QuorControlId;
using namespace VSTGUI;

class CPresetNameFieldTest : public SynthFixture
{
protected:
    void SetUp() override
    {
        SynthFixture::SetUp();
        synth->setViews(&views);
    }

    // What the editor's factory does for a node named viewName: the synth's view, or null.
    CView* request(const char* viewName)
    {
        EditorMessage msg;
        msg.code = customViewRequest;
        msg.viewName = viewName;
        msg.left = 10;
        msg.top = 10;
        msg.right = 60;
        msg.bottom = 30;
        return static_cast<CView*>(synth->onEditorMessage(&msg));
    }
    void send(uint32_t code)
    {
        EditorMessage msg;
        msg.code = code;
        synth->onEditorMessage(&msg);
    }

    CSynthViews views;
};

TEST_F(CPresetNameFieldTest, TextEdit2IsATextEditAtItsFixedPlace)
{
    EXPECT_EQ(request("TextEdit"), nullptr);
    EXPECT_EQ(request("textedit2"), nullptr);
    EXPECT_EQ(probe().nameField(), nullptr);

    CView* view = request("TextEdit2");
    auto* edit = dynamic_cast<CTextEdit*>(view);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getViewSize(), CRect(750, 184, 920, 210)) << "not the message's rectangle";
    EXPECT_EQ(edit->getTag(), -1);
    EXPECT_EQ(edit->getFontColor(), CColor(185, 185, 185, 255));
    EXPECT_EQ(edit->getFont().getName(), "Arial");
    EXPECT_NE(probe().nameField(), nullptr);
    send(editorWillClose);
    EXPECT_EQ(view->getNbReference(), 1) << "only the editor's reference is left";
    view->forget();
}

TEST_F(CPresetNameFieldTest, ANameTypedIntoTheFieldIsSavedWithThePreset)
{
    prepare();
    set(Id::m_PresetNumber, 7);
    auto* frame = new CFrame(CRect(0, 0, 1000, 300));
    frame->addView(request("TextEdit2"));
    send(editorOpened);
    auto* edit = static_cast<CTextEdit*>(frame->getView(0));
    EXPECT_EQ(edit->getText(), "7 file error");
    EXPECT_EQ(edit->getFontColor(), CColor(0, 255, 0, 255));

    CFrameDriver driver(*frame);
    ASSERT_TRUE(driver.retype(CPoint(800, 197), "Glass Bass"));
    set(Id::m_savePR, 1);
    EXPECT_EQ(probe().bank().name(7), "Glass Bass      ");

    // The name comes back with the preset number.
    set(Id::m_PresetNumber, 3);
    EXPECT_EQ(edit->getText(), "3 file error");
    set(Id::m_PresetNumber, 7);
    EXPECT_EQ(edit->getText(), "Glass Bass      ");

    send(editorWillClose);
    frame->forget();
}

TEST_F(CPresetNameFieldTest, ARecreatedEditorsFieldReplacesTheOldOne)
{
    prepare();
    CView* first = request("TextEdit2");
    CView* second = request("TextEdit2");
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getNbReference(), 1) << "the synth let go of the old field";
    first->forget();

    send(editorTimerPing);
    EXPECT_EQ(static_cast<CTextEdit*>(second)->getText(), "");
    send(editorOpened);
    EXPECT_EQ(static_cast<CTextEdit*>(second)->getText(), "1 file error");
    send(editorWillClose);
    second->forget();
}

TEST_F(CPresetNameFieldTest, AnOpeningEditorShowsTheNameTheFileHoldsNow)
{
    // A host that opens the editor before it activates the synth (a reopened project), and one
    // whose other instance saved after this one read the bank.
    for (const bool preparedFirst : {false, true})
    {
        SCOPED_TRACE(preparedFirst ? "saved after preparation" : "never prepared");
        fresh();
        if (preparedFirst)
            prepare();
        CPresetBank elsewhere;
        elsewhere.m_bankFilePath = bankPath();
        elsewhere.readFile();
        elsewhere.storeControls(5, *synth, "Saved Elsewhere");
        ASSERT_TRUE(elsewhere.writeFile());
        set(Id::m_PresetNumber, 5);

        auto* frame = new CFrame(CRect(0, 0, 1000, 300));
        frame->addView(request("TextEdit2"));
        send(editorOpened);
        EXPECT_EQ(static_cast<CTextEdit*>(frame->getView(0))->getText(), "Saved Elsewhere ");
        send(editorWillClose);
        frame->forget();
    }
}

} // namespace
