#pragma once

// The plug-in view a host embeds: an IPlugView owning a frame of the view toolkit. The frame
// lives from attached (or openHeadless) to removed; in between the subclass fills it (open)
// and empties it (close). The frame's platform is made by createPlatformFrame, so a window
// backend is all that a real window needs; for now every frame is headless.

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/IPlatformFrame.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>

namespace Steinberg::Vst
{

class VSTGUIEditor : public EditorView
{
public:
    // size is the view's size until the subclass sets another; null gives an empty one.
    explicit VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // IPlugView (UI thread). attached creates the frame and opens it; a type other than the
    // platform's, a null parent or a second attach is refused. removed closes and drops it.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API removed() SMTG_OVERRIDE;
    // A size change the subclass refuses (beforeSizeChange), or one outside the limits, leaves
    // the view as it was and answers kResultFalse.
    tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE;
    tresult PLUGIN_API canResize() SMTG_OVERRIDE;
    // Moves rect into the size limits (keeping its top left); kResultTrue when resizable.
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) SMTG_OVERRIDE;

    // Opens the view without a window, on a headless platform (tests and tools).
    tresult openHeadless();
    bool isOpen() const { return m_frame != nullptr; }
    VSTGUI::CFrame* getFrame() const { return m_frame; }
    IPlugFrame* getPlugFrame() const { return plugFrame; }

    // The sizes the host may give the view (in points); equal limits make it fixed.
    void setSizeLimits(const VSTGUI::CPoint& minSize, const VSTGUI::CPoint& maxSize);
    const VSTGUI::CPoint& getMinSize() const { return m_minSize; }
    const VSTGUI::CPoint& getMaxSize() const { return m_maxSize; }
    // Asks the host for a new size through its plug frame; without one (headless) the view
    // takes it at once. True when the view now has it or the host accepted the request.
    bool requestViewSize(const VSTGUI::CPoint& size);

    // The platform types this view embeds into: "X11EmbedWindowID" on Linux.
    static bool isSupportedPlatformType(FIDString type);

    OBJ_METHODS(VSTGUIEditor, EditorView)

protected:
    // Fills the new frame; false refuses the attach and drops the frame.
    virtual bool open(void* parent, FIDString platformType) = 0;
    // Empties the frame before it goes.
    virtual void close() = 0;
    // Whether the view may change from oldSize to newSize (points); by default yes.
    virtual bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize)
    {
        return true;
    }
    // The window side of the frame. Only a headless platform exists yet: embedding in the
    // parent window is a later backend's work.
    virtual std::unique_ptr<VSTGUI::IPlatformFrame> createPlatformFrame(void* parent,
                                                                        FIDString platformType);

private:
    tresult openFrame(void* parent, FIDString platformType,
                      std::unique_ptr<VSTGUI::IPlatformFrame> platform);
    bool withinLimits(const ViewRect& size) const;

    VSTGUI::CFrame* m_frame = nullptr;
    VSTGUI::CPoint m_minSize;
    VSTGUI::CPoint m_maxSize;
    bool m_limited = false;
};

} // namespace Steinberg::Vst
