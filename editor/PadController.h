#pragma once

#include "platform/vstgui/DelegationController.h"

#include "base/source/fobject.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <atomic>
#include <thread>

class VST3EditorKiv;
namespace VSTGUI
{
class CXYPad;
}

// Binds an XY pad to two host parameters, x and y, which one control tag cannot do. The pad in
// its scope reports to it: each move is an edit of both parameters inside one group edit, and
// any change of either parameter moves the pad. Everything else goes to the parent controller.
// UI thread; a parameter change from another thread waits for the editor's next tick.
class PadController : public VSTGUI::DelegationController, public Steinberg::FObject
{
public:
    // Registers with both parameters until destroyed.
    PadController(VSTGUI::IController* parent, Steinberg::Vst::EditController* controller,
                  Steinberg::Vst::Parameter* xParameter, Steinberg::Vst::Parameter* yParameter);
    ~PadController() override;
    PadController(const PadController&) = delete;
    PadController& operator=(const PadController&) = delete;

    // The parameters move the pad: the two thousandth steps packed as the pad packs them.
    void PLUGIN_API update(Steinberg::FUnknown* changedUnknown,
                           Steinberg::int32 message) SMTG_OVERRIDE;

    // The last XY pad in scope becomes the one this controller drives; no view is replaced.
    VSTGUI::CView* verifyView(VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
                              const VSTGUI::UIDescription& description) override;
    // The controls in scope report here, so the pad's events reach it; others pass on.
    VSTGUI::IControlListener* getControlListener(std::string_view controlTagName) override;
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // UI thread: shows a change the parameters made on another thread.
    void deliverPending();

    VSTGUI::CXYPad* getPad() const { return m_pad; }
    Steinberg::Vst::ParamID getXParameterId() const;
    Steinberg::Vst::ParamID getYParameterId() const;

    OBJ_METHODS(PadController, FObject)

protected:
    Steinberg::Vst::EditController* m_controller;
    Steinberg::IPtr<Steinberg::Vst::Parameter> m_xParameter;
    Steinberg::IPtr<Steinberg::Vst::Parameter> m_yParameter;
    VSTGUI::CXYPad* m_pad = nullptr;

private:
    void showParameters();
    void editParameter(Steinberg::Vst::Parameter& parameter, double value);

    // Told of the ticks when the parent is the framework's editor.
    VST3EditorKiv* m_editor = nullptr;
    std::thread::id m_uiThread;
    std::atomic<bool> m_pending{false};
};
