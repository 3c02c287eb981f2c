/*
 * Runs a plug-in's editor view and relays its control moves. A move enters at valueChanged, goes
 * to the host through the toolkit's listener for the control's tag, and then as a plain value to
 * sendControlChangeToPlugIn, where the plug-in may name further controls to set and report. A
 * timer tick serves the attached pads, pings the plug-in, hands over the processor's owed notices
 * and redraws; opening and closing hand over those notices too. The relay stays idle until
 * setPlugIn has given it a plug-in.
 */
#include "editor/VST3EditorKiv.h"

#include "editor/PadController.h"
#include "frame/CPlugIn.h"
#include "frame/vst3/Processor.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/ParameterChangeListener.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace
{
constexpr int kFollowHostKnobMode = 3;

bool isKnobMode(int mode)
{
    return mode == kCircularMode || mode == kRelativCircularMode || mode == kLinearMode;
}
} // namespace

VST3EditorKiv::VST3EditorKiv(Deva2DEV3::Processor* processor, std::string templateName,
                             std::string xmlFile)
    : VST3Editor(processor, std::move(templateName), std::move(xmlFile)), m_processor(processor),
      m_delegate(*processor)
{
    setDelegate(&m_delegate);
    setIdleRate(kIdleRate_ms);
}

VST3EditorKiv::~VST3EditorKiv()
{
    // Closing tells the delegate, a member that goes before the base's destructor runs.
    if (isOpen())
        removed();
}

void VST3EditorKiv::setPlugIn(CPlugIn* plugIn)
{
    m_plugIn = plugIn;
}

int32_t VST3EditorKiv::getKnobMode() const
{
    // The stored mode counts as 0, 1 or 2, or as 3 to ask the host. Another value, or a host
    // answer outside the three modes, gives linear.
    if (isKnobMode(m_knobMode))
        return m_knobMode;
    if (m_knobMode == kFollowHostKnobMode)
    {
        const int32_t host = Steinberg::Vst::EditController::getHostKnobMode();
        if (isKnobMode(host))
            return host;
    }
    return kLinearMode;
}

bool VST3EditorKiv::beforeSizeChange(const CRect&, const CRect&)
{
    return true;
}

bool VST3EditorKiv::open(void* parent, Steinberg::FIDString platformType)
{
    if (!VST3Editor::open(parent, platformType))
        return false;
    if (m_processor)
        m_processor->deliverOwedNotices();
    return true;
}

void VST3EditorKiv::close()
{
    // Comes before the base's close, the reverse of the order in open, so the notices go out while
    // the view is still up.
    if (m_processor)
        m_processor->deliverOwedNotices();
    VST3Editor::close();
}

void VST3EditorKiv::attachPad(PadController* pad)
{
    // A pad is listed once, or each tick would call it twice. The list holds plain pointers, so a
    // pad must detach before it is destroyed.
    if (pad && std::find(m_pads.begin(), m_pads.end(), pad) == m_pads.end())
        m_pads.push_back(pad);
}

void VST3EditorKiv::detachPad(PadController* pad)
{
    m_pads.erase(std::remove(m_pads.begin(), m_pads.end(), pad), m_pads.end());
}

void VST3EditorKiv::onTick()
{
    for (PadController* pad : m_pads)
        pad->deliverPending();
    if (getController())
    {
        getController()->receiveText("VSTGUITimerPing");
        if (m_processor)
            m_processor->deliverOwedNotices();
        if (getFrame())
            getFrame()->invalid();
    }
}

void VST3EditorKiv::onIdle(bool viewRecreated)
{
    // A rebuild is no close and open for the delegate: the plug-in hears of the new view here.
    if (viewRecreated && getController())
        getController()->receiveText("RecreateView");
}

void VST3EditorKiv::valueChanged(CControl* control)
{
    if (control == nullptr)
        return;
    const int32_t tag = control->getTag();
    ParameterChangeListener* listener =
        tag >= 0 ? getParameterChangeListener(static_cast<ParamID>(tag)) : nullptr;
    // A control that its listener does not hold skips the host edit but still reaches the relay
    // below.
    if (listener && listener->containsControl(control))
    {
        // A text the controller refuses shows the parameter's value again and goes no further.
        if (auto* edit = dynamic_cast<CTextEdit*>(control))
        {
            Steinberg::Vst::ParamValue ignored = 0.0;
            if (!listener->parseText(edit->getText(), ignored))
            {
                listener->updateControls();
                return;
            }
        }
        VST3Editor::valueChanged(control);
    }
    if (!m_plugIn || tag < 0 || !getController())
        return;
    // The tag is the control's position in the plug-in's list, while the plug-in is told the id: a
    // control at position 2 may carry id 40.
    const CControlSpec* spec = m_plugIn->m_controls.getAt(static_cast<uint32_t>(tag));
    if (!spec)
        return;
    const double plain = getController()->normalizedParamToPlain(static_cast<ParamID>(tag),
                                                                 control->getValueNormalized());
    sendControlChangeToPlugIn(static_cast<int>(spec->id), false, static_cast<float>(plain));
}

void VST3EditorKiv::sendControlChangeToPlugIn(int controlId, bool loadingState, float plainValue)
{
    Steinberg::Vst::EditController* controller = getController();
    if (!m_plugIn || !controller)
        return;
    ControlUpdate* list = nullptr;
    if (m_plugIn->collectControlUpdates(controlId, &list, loadingState, plainValue))
    {
        for (const ControlUpdate* node = list; node; node = node->next)
        {
            // The way back from id to position, which serves as the host's parameter id. An
            // unknown id is skipped and the rest of the list still goes out.
            const int32_t position = m_plugIn->positionOfControlId(node->controlId);
            if (position < 0)
                continue;
            const auto p = static_cast<Steinberg::Vst::ParamID>(position);
            const Steinberg::Vst::ParamValue normalized =
                controller->plainParamToNormalized(p, node->value);
            // A value the controller cannot convert is never sent to the host.
            if (!std::isnan(normalized))
            {
                // The controller takes the value first, so it already holds it when the host hears
                // of the edit.
                controller->setParamNormalized(p, normalized);
                controller->performEdit(p, normalized);
            }
        }
        m_plugIn->releaseControlUpdates(&list);
    }
    // Whatever the plug-in left in the list: its nodes are plain allocations.
    m_plugIn->CPlugIn::releaseControlUpdates(&list);
}
