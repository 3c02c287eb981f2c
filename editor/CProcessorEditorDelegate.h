#pragma once

#include "platform/vstgui/VST3EditorDelegate.h"

namespace Deva2DEV3
{
class Processor;
}

// The processor's side of the editor: the framework's custom views and pad sub-controllers,
// and the opening and coming close of the view told to the plug-in. It lives here so the frame
// never depends on the editor. UI thread.
class CProcessorEditorDelegate final : public VSTGUI::VST3EditorDelegate
{
public:
    explicit CProcessorEditorDelegate(Deva2DEV3::Processor& processor) : m_processor(processor) {}

    VSTGUI::CView* createCustomView(std::string_view name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::UIDescription& description,
                                    VSTGUI::VST3Editor* editor) override;
    // "VectorJoystick" binds the joystick axes; Joystick_X<a>_Y<b> and TrackPad_X<a>_Y<b> bind
    // parameters a and b. Null for any other name or a parameter that is not published.
    VSTGUI::IController* createSubController(std::string_view name,
                                             const VSTGUI::UIDescription& description,
                                             VSTGUI::VST3Editor* editor) override;
    void didOpen(VSTGUI::VST3Editor* editor) override;
    void willClose(VSTGUI::VST3Editor* editor) override;

private:
    // Codes editorOpened and editorWillClose, in the processor's shared record.
    void tellPlugIn(uint32_t code);
    VSTGUI::IController* makePadController(bool framework, Steinberg::Vst::ParamID xId,
                                           Steinberg::Vst::ParamID yId, VSTGUI::VST3Editor* editor);

    Deva2DEV3::Processor& m_processor;
};
