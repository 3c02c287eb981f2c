// The processor's editor view: which view a plug-in gets, and the product registering it.

#include "EditorKivHarness.h"

#include "editor/CMarlixCustomView.h"
#include "editor/EditorViewFactory.h"
#include "platform/vst3/BundleResources.h"
#include "plugin/KorvaneFactory.h"

namespace
{
using namespace korvane::test;

using EditorViewFactoryTest = RelayEditorFixture;

// Runs all cases on one plug-in, so each pass sets both flags anew and empties the message log
// before it asks for a view.
TEST_F(EditorViewFactoryTest, APlugInGetsTheEditorItAsksFor)
{
    struct Case
    {
        const char* name;
        bool hasEditor;
        bool wantsCustomView;
        const char* made; // "none", "custom" or "description"
        // The exact messages expected while the view is created. Without an editor the plug-in is
        // not even queried.
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {"no editor", false, false, "none", {}},
        {"no editor, even when asked", false, true, "none", {}},
        {"its own editor", true, true, "custom", {customEditorQuery}},
        {"the description", true, false, "description", {customEditorQuery}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugIn().m_hasEditor = c.hasEditor;
        plugIn().wantsCustomView = c.wantsCustomView;
        // Set on the plug-in so that the check on the editor's own knob mode below shows it was
        // carried over.
        plugIn().m_knobMode = 1;
        // Otherwise the query logged for the custom view would still be there in the last case,
        // which expects just one.
        plugIn().codes.clear();
        auto view = Steinberg::owned(createEditorView(*host.processor));
        // Compared before the view is used, so the log covers creation alone; an open message here
        // would fail the case.
        EXPECT_EQ(plugIn().codes, c.codes);
        const std::string made = c.made;
        if (made == "none")
        {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(view, nullptr);
        if (made == "custom")
        {
            auto* custom = dynamic_cast<CMarlixCustomView*>(view.get());
            ASSERT_NE(custom, nullptr);
            EXPECT_EQ(custom->m_plugIn, &plugIn());
            Steinberg::ViewRect size;
            view->getSize(&size);
            // The plug-in's 320 by 200 is not expected, since it hands that size out only when it
            // receives the open message.
            EXPECT_EQ(size.getWidth(), 100);
            EXPECT_EQ(size.getHeight(), 100);
            continue;
        }
        auto* kiv = dynamic_cast<VST3EditorKiv*>(view.get());
        ASSERT_NE(kiv, nullptr);
        EXPECT_EQ(kiv->getTemplateName(), "Editor");
        EXPECT_EQ(kiv->getResourceFolder(), Steinberg::Vst::bundleResourcesFolder());
        EXPECT_EQ(kiv->m_knobMode, 1);
        EXPECT_EQ(kiv->getPlugIn(), &plugIn());
        // It reads "Marlix.uidesc" from the bundle's resources, and nothing else.
        kiv->setResourceFolder(KORVANE_UIDESC_DIR);
        // The load has to fail in this folder, because the error text is what reveals the file
        // name the editor looked for.
        EXPECT_FALSE(kiv->loadDescription());
        EXPECT_NE(kiv->getLastError().find("Marlix.uidesc"), std::string::npos);
    }
}

TEST(EditorViewFactoryProductTest, TheProductsFactoryRegistersTheEditor)
{
    // The view factory is static and may be left over from another test; cleared first, it can
    // only come from the call below.
    Deva2DEV3::Processor::setViewFactory(nullptr);
    // The factory object is released at once, so the registration has to outlast it.
    Deva2DEV3::createKorvaneFactory()->release();
    ProcessorHost host;
    struct Case
    {
        const char* name;
        bool made;
    };
    // The name must match exactly: a capital letter or an empty name yields no view.
    const Case cases[] = {{"editor", true}, {"Editor", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto view = Steinberg::owned(host.processor->createView(c.name));
        EXPECT_EQ(view != nullptr, c.made);
        if (c.made)
        {
            auto* kiv = dynamic_cast<VST3EditorKiv*>(view.get());
            ASSERT_NE(kiv, nullptr);
            // The synth wants linear knobs.
            EXPECT_EQ(kiv->getKnobMode(), Steinberg::Vst::kLinearMode);
        }
    }
    // Cleared again so that later tests do not inherit the registration.
    Deva2DEV3::Processor::setViewFactory(nullptr);
    // A processor without a plug-in has no editor.
    auto* empty = new Deva2DEV3::Processor(nullptr);
    // Calls the function directly, so the null comes from the absent plug-in and not from the
    // cleared registration.
    EXPECT_EQ(createEditorView(*empty), nullptr);
    empty->release();
}

} // namespace
