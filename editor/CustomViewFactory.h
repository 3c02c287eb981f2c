#pragma once

#include <string_view>

namespace VSTGUI
{
class CView;
class UIAttributes;
class UIDescription;
class VST3Editor;
} // namespace VSTGUI
namespace Deva2DEV3
{
class Processor;
}

// The framework's custom views by name; any other non-empty name goes to the plug-in as a
// customViewRequest. Null without a plug-in or for an empty name. One reference for the caller.
VSTGUI::CView* createFrameworkCustomView(Deva2DEV3::Processor& processor, std::string_view name,
                                         const VSTGUI::UIAttributes& attributes,
                                         const VSTGUI::UIDescription& description,
                                         VSTGUI::VST3Editor* editor);
