#include "editor/CProcessorEditorDelegate.h"

#include "editor/CPadControllerKiv.h"
#include "editor/CustomViewFactory.h"
#include "editor/VST3EditorKiv.h"
#include "frame/CPlugIn.h"
#include "frame/vst3/Processor.h"

#include <charconv>
#include <optional>
#include <string>

using namespace VSTGUI;
using Steinberg::Vst::ParamID;

namespace
{
// The parameter id a pad name gives: the decimal digits at the start of text. A text without
// them names no parameter (parameter 0 would be an accident of the description).
std::optional<ParamID> leadingId(std::string_view text)
{
    ParamID id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc())
        return std::nullopt;
    return id;
}

// The two ids of <prefix>..._X<a>_Y<b>: a between "_X" and "_Y", b after "_Y". Null when the
// name has neither, has them in the other order, or either text holds no number.
bool padIds(std::string_view name, ParamID& xId, ParamID& yId)
{
    const size_t x = name.find("_X");
    const size_t y = name.find("_Y");
    if (x == std::string_view::npos || y == std::string_view::npos || x >= y)
        return false;
    const auto xParsed = leadingId(name.substr(x + 2, y - x - 2));
    const auto yParsed = leadingId(name.substr(y + 2));
    if (!xParsed || !yParsed)
        return false;
    xId = *xParsed;
    yId = *yParsed;
    return true;
}
} // namespace

CView* CProcessorEditorDelegate::createCustomView(std::string_view name,
                                                  const UIAttributes& attributes,
                                                  const UIDescription& description,
                                                  VST3Editor* editor)
{
    return createFrameworkCustomView(m_processor, name, attributes, description, editor);
}

IController* CProcessorEditorDelegate::createSubController(std::string_view name,
                                                           const UIDescription&, VST3Editor* editor)
{
    if (!m_processor.plugIn() || !editor)
        return nullptr;
    if (name == "VectorJoystick")
        return makePadController(true, CPlugIn::kJoystickXId, CPlugIn::kJoystickYId, editor);
    ParamID xId = 0;
    ParamID yId = 0;
    if (name.find("Joystick_") != std::string_view::npos)
    {
        if (name.find("_X") == std::string_view::npos || name.find("_Y") == std::string_view::npos)
            return nullptr;
        if (padIds(name, xId, yId))
            return makePadController(false, xId, yId, editor);
    }
    if (name.find("TrackPad_") != std::string_view::npos && padIds(name, xId, yId))
        return makePadController(false, xId, yId, editor);
    return nullptr;
}

IController* CProcessorEditorDelegate::makePadController(bool framework, ParamID xId, ParamID yId,
                                                         VST3Editor* editor)
{
    Steinberg::Vst::Parameter* x = m_processor.getParameterObject(xId);
    Steinberg::Vst::Parameter* y = m_processor.getParameterObject(yId);
    if (!x || !y)
        return nullptr;
    if (framework)
        return new PadController(editor, &m_processor, x, y);
    return new CPadControllerKiv(editor, &m_processor, x, y);
}

void CProcessorEditorDelegate::didOpen(VST3Editor* editor)
{
    // Only when the host attaches the view: a rebuild is announced by the editor's
    // "RecreateView" notice afterwards.
    if (editor)
        tellPlugIn(editorOpened);
}

void CProcessorEditorDelegate::willClose(VST3Editor*)
{
    tellPlugIn(editorWillClose);
}

void CProcessorEditorDelegate::tellPlugIn(uint32_t code)
{
    CPlugIn* plugIn = m_processor.plugIn();
    if (!plugIn)
        return;
    // The shared record: fields these codes do not name keep what earlier messages left.
    EditorMessage& message = m_processor.editorMessage();
    message.code = code;
    message.viewName = "";
    message.auxText = "";
    message.editorView = nullptr;
    message.listener = nullptr;
    message.customViewWanted = false;
    plugIn->onEditorMessage(&message);
}
