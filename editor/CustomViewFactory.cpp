#include "editor/CustomViewFactory.h"

// Placeholder until the custom view factory lands: no custom views.
VSTGUI::CView* createFrameworkCustomView(Deva2DEV3::Processor&, std::string_view,
                                         const VSTGUI::UIAttributes&, const VSTGUI::UIDescription&,
                                         VSTGUI::VST3Editor*)
{
    return nullptr;
}
