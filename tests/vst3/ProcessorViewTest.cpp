// The processor's view comes from the factory a module registers.

#include "ProcessorHost.h"

#include "platform/vstgui/VST3Editor.h"

#ifndef KORVANE_UIDESC_DIR
#define KORVANE_UIDESC_DIR "tests/data/uidesc"
#endif

namespace
{
using namespace korvane::test;

Steinberg::IPlugView* makeTestEditor(Deva2DEV3::Processor& processor)
{
    auto* editor = new VSTGUI::VST3Editor(&processor, "Editor", "bound.uidesc");
    editor->setResourceFolder(KORVANE_UIDESC_DIR);
    return editor;
}

TEST(ProcessorViewTest, TheEditorViewComesFromTheRegisteredFactory)
{
    ProcessorHost host;
    // The factory belongs to the class, not to this processor, so it is cleared first; without one
    // even the right view type yields null.
    Deva2DEV3::Processor::setViewFactory(nullptr);
    EXPECT_EQ(host.processor->createView(Steinberg::Vst::ViewType::kEditor), nullptr);

    Deva2DEV3::Processor::setViewFactory(&makeTestEditor);
    // The cast gives the list one element type. "Editor" shows that case counts, "editor2" that a
    // matching beginning is not enough.
    for (const char* other : {"", "Editor", "editor2", static_cast<const char*>(nullptr)})
        EXPECT_EQ(host.processor->createView(other), nullptr) << (other ? other : "null");
    Steinberg::IPlugView* view = host.processor->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    Steinberg::ViewRect size;
    EXPECT_EQ(view->getSize(&size), Steinberg::kResultTrue);
    EXPECT_EQ(size.getWidth(), 200);
    // The caller owns the reference createView returned and gives it up while the processor still
    // exists.
    view->release();
    // Cleared again so that later tests in this process don't inherit this factory.
    Deva2DEV3::Processor::setViewFactory(nullptr);
}

} // namespace
