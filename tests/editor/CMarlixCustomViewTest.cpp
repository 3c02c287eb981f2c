// The plug-in's own editor: the window and every parameter handed over at open, the close, and
// the connector's edits.

#include "EditorKivHarness.h"

#include "editor/CMarlixCustomView.h"
#include "editor/EditorViewFactory.h"
#include "platform/vst3/BundleResources.h"

namespace
{
using namespace korvane::test;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

class CMarlixCustomViewTest : public RelayEditorFixture
{
protected:
    // wantsCustomView is set before the factory runs, and the cast then checks which kind of view
    // came back: any other type gives null and stops the test at the assertion.
    void SetUp() override
    {
        RelayEditorFixture::SetUp();
        plugIn().wantsCustomView = true;
        view =
            Steinberg::owned(dynamic_cast<CMarlixCustomView*>(createEditorView(*host.processor)));
        ASSERT_NE(view, nullptr);
        // Drops whatever was recorded while the view was made, so that the tests count messages
        // from the opening.
        plugIn().codes.clear();
    }
    void TearDown() override
    {
        // A view destroyed while open still sends its close message, so it must go while the
        // plug-in is alive, before the base fixture tears down.
        view = nullptr;
        RelayEditorFixture::TearDown();
    }
    Steinberg::tresult attach()
    {
        return view->attached(&window, Steinberg::kPlatformTypeX11EmbedWindowID);
    }

    int window = 0; // stands for the host's window
    Steinberg::IPtr<CMarlixCustomView> view;
};

TEST_F(CMarlixCustomViewTest, OpeningHandsTheWindowThenEveryParameterToThePlugIn)
{
    ASSERT_EQ(host.processor->setParamNormalized(RelayPlugIn::kSecond, 0.75), kResultOk);
    // Setting the parameter may have been recorded too. Clearing here makes front() below the
    // opening message and keeps the counts exact.
    plugIn().codes.clear();
    plugIn().changedIds.clear();
    plugIn().changedValues.clear();
    ASSERT_EQ(attach(), kResultOk);

    const EditorMessage& opening = plugIn().opening;
    // The view is both an IPlugView and a CVSTParameterConnector. With several base classes those
    // pointers can hold different addresses, so each field is compared with its own cast.
    EXPECT_EQ(opening.editorView, static_cast<Steinberg::IPlugView*>(view.get()));
    EXPECT_EQ(opening.parentWindow, &window);
    EXPECT_EQ(opening.platformType, CMarlixCustomView::kPlatformX11EmbedWindow);
    EXPECT_EQ(opening.connector, static_cast<CVSTParameterConnector*>(view.get()));
    // The size goes in as zero and is the plug-in's to answer: 320 by 200, seen below in the frame
    // and in getSize.
    EXPECT_EQ(opening.width, 0);
    EXPECT_EQ(opening.height, 0);

    // Every published parameter in order, with its value.
    std::vector<int32_t> ids;
    std::vector<double> values;
    for (Steinberg::int32 i = 0; i < host.processor->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(host.processor->getParameterInfo(i, info), kResultOk);
        ids.push_back(static_cast<int32_t>(info.id));
        values.push_back(host.processor->getParamNormalized(info.id));
    }
    // The host sees more parameters than kCount, so the sweep has to reach past that range as
    // well.
    ASSERT_GT(ids.size(), static_cast<size_t>(RelayPlugIn::kCount));
    EXPECT_EQ(plugIn().changedIds, ids);
    EXPECT_EQ(plugIn().changedValues, values);
    EXPECT_EQ(plugIn().codes.front(), customEditorOpen);
    // One opening message plus one per parameter, and nothing else.
    EXPECT_EQ(plugIn().codes.size(), 1 + ids.size());

    // The frame takes the size the plug-in answered.
    EXPECT_EQ(view->getFrame()->getViewSize(), VSTGUI::CRect(0, 0, 320, 200));
    Steinberg::ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 320);
    EXPECT_EQ(size.getHeight(), 200);
}

TEST_F(CMarlixCustomViewTest, ClosingTellsThePlugInAndReopeningStartsAgain)
{
    int module = 0; // stands for the handle the host entered the module with
    // Set before attaching, since the opening message carries the handle. It points at a local
    // variable, so it is set back to null before the test ends.
    Steinberg::Vst::setBundleModuleHandle(&module);
    ASSERT_EQ(attach(), kResultOk);
    EXPECT_EQ(plugIn().opening.bundleRef, &module);
    // Nothing clears changedIds between the two openings, so a full second sweep doubles this
    // count.
    const size_t sweep = plugIn().changedIds.size();
    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(plugIn().codes.back(), customEditorClose);
    EXPECT_EQ(plugIn().closing.parentWindow, &window);
    EXPECT_EQ(plugIn().closing.bundleRef, &module);
    Steinberg::Vst::setBundleModuleHandle(nullptr);
    EXPECT_EQ(view->getFrame(), nullptr);

    ASSERT_EQ(attach(), kResultOk);
    EXPECT_EQ(plugIn().count(customEditorOpen), 2);
    EXPECT_EQ(plugIn().changedIds.size(), 2 * sweep);
    // Destroyed open, the view still says goodbye.
    view = nullptr;
    EXPECT_EQ(plugIn().count(customEditorClose), 2);
}

TEST_F(CMarlixCustomViewTest, ARefusalOrAnEmptySizeLeavesNothingToShow)
{
    plugIn().acceptsOpen = false;
    EXPECT_EQ(attach(), kResultFalse);
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_TRUE(plugIn().changedIds.empty());
    // A refused opening never took place for the plug-in, so no close is owed.
    EXPECT_EQ(plugIn().count(customEditorClose), 0);

    plugIn().acceptsOpen = true;
    plugIn().openWidth = 0;
    plugIn().openHeight = 0;
    // An answer of 0 by 0 is not a refusal: attaching succeeds and a frame exists, but it is
    // empty.
    ASSERT_EQ(attach(), kResultOk);
    EXPECT_TRUE(view->getFrame()->getViewSize().isEmpty());

    // A view the factory did not give a plug-in opens nothing.
    auto orphan = Steinberg::owned(new CMarlixCustomView(host.processor, nullptr));
    EXPECT_EQ(orphan->attached(&window, Steinberg::kPlatformTypeX11EmbedWindowID), kResultFalse);
}

TEST_F(CMarlixCustomViewTest, TheConnectorEditsTheHostsParameters)
{
    ASSERT_EQ(attach(), kResultOk);
    // The sweep at opening was recorded as well. Without these clears the exact lists below would
    // hold more than the one edit.
    handler.clear();
    plugIn().changedIds.clear();
    plugIn().changedValues.clear();
    CVSTParameterConnector& connector = *view;
    connector.beginParameterEdit(RelayPlugIn::kSilent);
    connector.setParameterNormalized(RelayPlugIn::kSilent, 0.25f);
    connector.endParameterEdit(RelayPlugIn::kSilent);
    EXPECT_EQ(handler.kinds(), (std::vector<std::string>{"begin 1", "perform 1", "end 1"}));
    // Index 1 is the perform, between begin and end. 0.25 has an exact binary form, so passing it
    // as a float loses nothing.
    EXPECT_DOUBLE_EQ(handler.edits()[1].value, 0.25);
    // The controller has the value by the time the host hears of it, and the plug-in too.
    EXPECT_DOUBLE_EQ(handler.valuesAtPerform[0], 0.25);
    EXPECT_EQ(plugIn().changedIds, (std::vector<int32_t>{1}));
    EXPECT_EQ(plugIn().changedValues, (std::vector<double>{0.25}));
}

} // namespace
