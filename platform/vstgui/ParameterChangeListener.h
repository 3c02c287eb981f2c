#pragma once

#include "base/source/fobject.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Binds the controls showing one parameter to it, both ways. As a dependent of the SDK's
// Parameter it hears every change the controller makes (a host edit, a preset, automation) and
// moves the controls; displays and labels show the parameter's own text. The controls' edits
// go the other way through beginEdit / performEdit / endEdit. UI thread, except update.
namespace VSTGUI
{
class CControl;

class ParameterChangeListener final : public Steinberg::FObject
{
public:
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // Holds a reference to the controller and the parameter, and registers as the parameter's
    // dependent until destroyed.
    ParameterChangeListener(Steinberg::Vst::EditController* controller,
                            Steinberg::Vst::Parameter* parameter);
    ~ParameterChangeListener() override;
    ParameterChangeListener(const ParameterChangeListener&) = delete;
    ParameterChangeListener& operator=(const ParameterChangeListener&) = delete;

    ParamID getParameterID() const;
    Steinberg::Vst::Parameter* getParameter() const { return m_parameter; }

    // The control shows the parameter from now on: its value; on a display its text, on a
    // label or text edit its text as the label; on an option menu without entries its list.
    // A text edit's text is read through the controller. The control is kept alive until
    // removed or until this listener goes.
    void addControl(CControl* control);
    void removeControl(CControl* control);
    bool containsControl(const CControl* control) const;
    const std::vector<CControl*>& getControls() const { return m_controls; }

    // The host's side of a gesture, counted over all of this parameter's controls so the host
    // hears one pair however many controls take part.
    void beginEdit();
    void endEdit();
    // Sets the parameter on the controller and tells the host, inside a gesture (one of its own
    // when none is open).
    void performEdit(ParamValue normalized);

    // The controller's text for a normalized value, in UTF-8.
    std::string textOf(ParamValue normalized) const;
    // A text read by the controller; false when it refuses it.
    bool parseText(const std::string& text, ParamValue& normalized) const;

    // Moves every control to the parameter's value.
    void updateControls();
    // Applies a change the parameter made on another thread (UI thread, the editor's tick).
    void deliverPending();

    // IDependent: the parameter changed. On the thread that made this listener the controls move
    // at once; from any other thread the change waits for deliverPending.
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown,
                           Steinberg::int32 message) SMTG_OVERRIDE;

    OBJ_METHODS(ParameterChangeListener, FObject)

private:
    void showValue(CControl& control, ParamValue normalized);
    void bindText(CControl& control);

    Steinberg::IPtr<Steinberg::Vst::EditController> m_controller;
    Steinberg::IPtr<Steinberg::Vst::Parameter> m_parameter;
    std::vector<CControl*> m_controls; // one reference each
    int m_editDepth = 0;
    std::thread::id m_uiThread;
    std::atomic<bool> m_pending{false};
};

} // namespace VSTGUI
