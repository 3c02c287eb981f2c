#include "platform/vstgui/ParameterChangeListener.h"

#include "platform/vst3/Utf16.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextEdit.h"

#include "base/source/updatehandler.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace VSTGUI
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// A list parameter longer than this fills no option menu: it is no list a person picks from.
constexpr int32 kMaxMenuEntries = 1024;
} // namespace

ParameterChangeListener::ParameterChangeListener(EditController* controller, Parameter* parameter)
    : m_controller(controller), m_parameter(parameter), m_uiThread(std::this_thread::get_id())
{
    // A parameter tells its dependents through the SDK's update handler, which exists only
    // once somebody asks for it; its delivery is immediate, on the thread of the change.
    UpdateHandler::instance();
    if (m_parameter)
        m_parameter->addDependent(this);
}

ParameterChangeListener::~ParameterChangeListener()
{
    if (m_parameter)
        m_parameter->removeDependent(this);
    while (!m_controls.empty())
        removeControl(m_controls.back());
}

ParamID ParameterChangeListener::getParameterID() const
{
    return m_parameter ? m_parameter->getInfo().id : kNoParamId;
}

void ParameterChangeListener::addControl(CControl* control)
{
    if (control == nullptr || containsControl(control) || !m_parameter)
        return;
    control->remember();
    m_controls.push_back(control);
    const int32 steps = m_parameter->getInfo().stepCount;
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (menu && menu->getNbEntries() == 0 && steps > 0 && steps < kMaxMenuEntries)
    {
        for (int32 i = 0; i <= steps; ++i)
            menu->addEntry(textOf(static_cast<ParamValue>(i) / steps));
    }
    // Not null (refused above): the analyzer loses that across the dynamic_cast.
    bindText(*control); // NOLINT(clang-analyzer-core.NonNullParamChecker)
    showValue(*control, m_parameter->getNormalized());
}

void ParameterChangeListener::bindText(CControl& control)
{
    if (auto* edit = dynamic_cast<CTextEdit*>(&control))
    {
        edit->setStringToValueFunction(
            [this, edit](const std::string& text, float& value)
            {
                ParamValue normalized = 0.0;
                if (!parseText(text, normalized))
                    return false;
                value = edit->getMin() + static_cast<float>(normalized) * edit->getRange();
                return true;
            });
    }
    else if (auto* display = dynamic_cast<CParamDisplay*>(&control);
             display && dynamic_cast<CTextLabel*>(&control) == nullptr)
    {
        display->setValueToStringFunction(
            [this, display](float value)
            {
                // The parameter's exact value when the display shows it, so the text never
                // differs from the host's by a float's rounding.
                const ParamValue exact = m_parameter->getNormalized();
                const float range = display->getRange();
                if (value == display->getMin() + static_cast<float>(exact) * range)
                    return textOf(exact);
                return textOf(range > 0.0f ? (value - display->getMin()) / range : 0.0);
            });
    }
}

void ParameterChangeListener::removeControl(CControl* control)
{
    const auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    // The control may outlive this listener: it must not call back into it.
    if (auto* edit = dynamic_cast<CTextEdit*>(control))
        edit->setStringToValueFunction(nullptr);
    else if (auto* display = dynamic_cast<CParamDisplay*>(control))
        display->setValueToStringFunction(nullptr);
    // Only non-null controls are added; the analyzer loses that across the dynamic_casts.
    control->forget(); // NOLINT(clang-analyzer-core.CallAndMessage)
}

bool ParameterChangeListener::containsControl(const CControl* control) const
{
    return std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end();
}

void ParameterChangeListener::beginEdit()
{
    if (m_editDepth++ == 0)
        m_controller->beginEdit(getParameterID());
}

void ParameterChangeListener::endEdit()
{
    if (m_editDepth == 0)
        return;
    if (--m_editDepth == 0)
        m_controller->endEdit(getParameterID());
}

void ParameterChangeListener::performEdit(ParamValue normalized)
{
    if (std::isnan(normalized) || !m_parameter)
        return;
    const bool ownGesture = m_editDepth == 0;
    if (ownGesture)
        beginEdit();
    const ParamID id = getParameterID();
    m_controller->setParamNormalized(id, std::clamp(normalized, 0.0, 1.0));
    // The host gets what the controller kept.
    m_controller->performEdit(id, m_parameter->getNormalized());
    if (ownGesture)
        endEdit();
}

std::string ParameterChangeListener::textOf(ParamValue normalized) const
{
    String128 text{};
    if (m_controller->getParamStringByValue(getParameterID(), normalized, text) != kResultOk)
        return {};
    return toUtf8(text, std::size(text));
}

bool ParameterChangeListener::parseText(const std::string& text, ParamValue& normalized) const
{
    const std::u16string wide = toUtf16(text);
    String128 buffer{};
    // A longer text is no value of ours: the host's texts hold 127 units.
    if (wide.size() >= std::size(buffer))
        return false;
    std::copy(wide.begin(), wide.end(), buffer);
    ParamValue value = 0.0;
    if (m_controller->getParamValueByString(getParameterID(), buffer, value) != kResultOk ||
        std::isnan(value))
        return false;
    normalized = std::clamp(value, 0.0, 1.0);
    return true;
}

void ParameterChangeListener::showValue(CControl& control, ParamValue normalized)
{
    // What the user is typing stays until committed or cancelled.
    if (auto* edit = dynamic_cast<CTextEdit*>(&control); edit && edit->isEditingText())
        return;
    control.setValueNormalized(static_cast<float>(normalized));
    if (auto* label = dynamic_cast<CTextLabel*>(&control))
        label->setText(textOf(normalized));
    else if (dynamic_cast<CParamDisplay*>(&control))
        control.invalid();
}

void ParameterChangeListener::updateControls()
{
    if (!m_parameter)
        return;
    const ParamValue value = m_parameter->getNormalized();
    // A control's listener may remove controls while it is told.
    const std::vector<CControl*> controls = m_controls;
    for (CControl* control : controls)
        if (containsControl(control))
            showValue(*control, value);
}

void ParameterChangeListener::deliverPending()
{
    if (m_pending.exchange(false))
        updateControls();
}

void PLUGIN_API ParameterChangeListener::update(FUnknown*, int32 message)
{
    if (message != IDependent::kChanged)
        return;
    if (std::this_thread::get_id() == m_uiThread)
    {
        m_pending.store(false);
        updateControls();
    }
    else
    {
        m_pending.store(true);
    }
}

} // namespace VSTGUI
