#pragma once

#include "editor/CVSTParameterConnector.h"
#include "platform/vst3/VSTGUIEditor.h"

class CPlugIn;

// The plug-in view for a plug-in that brings an editor of its own: the plug-in builds its
// interface in the host's window on customEditorOpen, edits parameters through this view as
// its connector, follows the host from parameterChanged messages, and tears down on
// customEditorClose. UI thread, the connector's calls too.
class CMarlixCustomView final : public CVSTParameterConnector, public Steinberg::Vst::VSTGUIEditor
{
public:
    // The window types a plug-in finds in customEditorOpen's platformType. Part of the editor
    // protocol: never renumber.
    enum PlatformType : int32_t
    {
        kPlatformUnknown = 0,
        kPlatformX11EmbedWindow = 1,
    };

    CMarlixCustomView(Steinberg::Vst::EditController* controller, Steinberg::ViewRect* size);
    ~CMarlixCustomView() override;

    void beginParameterEdit(uint32_t parameterId) override;
    void endParameterEdit(uint32_t parameterId) override;
    // The host's parameter is set, then the host is told.
    void setParameterNormalized(uint32_t parameterId, float value) override;

    // Not owned; set by the view factory.
    CPlugIn* m_plugIn = nullptr;

    OBJ_METHODS(CMarlixCustomView, VSTGUIEditor)

protected:
    // Hands the window to the plug-in, then every parameter's value; false when it refuses.
    bool open(void* parent, Steinberg::FIDString platformType) override;
    void close() override;
    // The plug-in draws into the host's window itself: the frame only keeps the size, in no
    // window of its own that would cover the plug-in's.
    std::unique_ptr<VSTGUI::IPlatformFrame>
    createPlatformFrame(void* parent, Steinberg::FIDString platformType) override;
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;
};
