/*
 * Asks the plug-in with a local EditorMessage whether it wants its own editor, then builds either
 * the view that hosts it or the editor that works from a description.
 */
#include "editor/EditorViewFactory.h"

#include "editor/CMarlixCustomView.h"
#include "editor/VST3EditorKiv.h"
#include "frame/CPlugIn.h"
#include "frame/vst3/Processor.h"

namespace
{
// The plug-in's own editor starts at this size until the plug-in gives its own.
constexpr Steinberg::int32 kCustomViewInitialSize = 100;
} // namespace

Steinberg::IPlugView* createEditorView(Deva2DEV3::Processor& processor)
{
    CPlugIn* plugIn = processor.plugIn();
    if (!plugIn || !plugIn->m_hasEditor)
        return nullptr;
    EditorMessage query;
    query.code = customEditorQuery;
    // Set before the call, so a plug-in that leaves the query unanswered gets the description
    // editor.
    query.customViewWanted = false;
    plugIn->onEditorMessage(&query);
    if (query.customViewWanted)
    {
        Steinberg::ViewRect size(0, 0, kCustomViewInitialSize, kCustomViewInitialSize);
        auto* view = new CMarlixCustomView(&processor, &size);
        // The view gets its plug-in before the caller ever sees it.
        view->m_plugIn = plugIn;
        return view;
    }
    auto* editor = new VST3EditorKiv(&processor, "Editor", "Marlix.uidesc");
    editor->m_knobMode = plugIn->m_knobMode;
    editor->setPlugIn(plugIn);
    return editor;
}
