#pragma once

#include "editor/CProcessorEditorDelegate.h"
#include "platform/vstgui/VST3Editor.h"

#include <string>
#include <vector>

class CPlugIn;
class PadController;

namespace Deva2DEV3
{
class Processor;
}

// The framework's editor: the toolkit's VST3Editor on the processor, with the plug-in's knob
// mode, a 50 ms timer that pings the plug-in and redraws the whole frame (the meters move with
// it), and the update relay: each control move is offered to the plug-in, and the controls it
// names in return are pushed to the host. The processor's owed notices reach the host from the
// timer and when the view opens or closes (a host may not turn its event loop while the view is
// open). UI thread throughout.
class VST3EditorKiv : public VSTGUI::VST3Editor
{
public:
    // Every control move, as the plug-in sees it, reaches it within this period.
    static constexpr uint32_t kIdleRate_ms = 50;

    VST3EditorKiv(Deva2DEV3::Processor* processor, std::string templateName, std::string xmlFile);
    ~VST3EditorKiv() override;

    // The plug-in whose controls the relay finds by id. Nothing of its descriptors is copied:
    // the audio thread writes their fields (all but the id) while the host opens an editor.
    void setPlugIn(CPlugIn* plugIn);
    CPlugIn* getPlugIn() const { return m_plugIn; }

    // 0 circular, 1 relative circular, 2 linear; the plug-in's choice, or the host's for 3.
    int32_t getKnobMode() const override;

    // The toolkit's host edit, then the relay to the plug-in.
    void valueChanged(VSTGUI::CControl* control) override;
    // Offers a change to the plug-in and pushes the controls it names to the host.
    void sendControlChangeToPlugIn(int controlId, bool loadingState, float plainValue);

    // Pads whose parameters changed on another thread catch up at each tick while attached.
    void attachPad(PadController* pad);
    void detachPad(PadController* pad);

    // 0 circular, 1 relative circular, 2 linear, 3 follow the host; set by the view factory.
    int m_knobMode = 3;

    OBJ_METHODS(VST3EditorKiv, VST3Editor)

protected:
    // Any size the frame asks for is accepted without asking the host.
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;
    bool open(void* parent, Steinberg::FIDString platformType) override;
    void close() override;
    void onTick() override;
    void onIdle(bool viewRecreated) override;

private:
    Deva2DEV3::Processor* m_processor;
    CProcessorEditorDelegate m_delegate;
    CPlugIn* m_plugIn = nullptr;
    std::vector<PadController*> m_pads;
};
