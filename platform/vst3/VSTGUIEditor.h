#pragma once

// The plug-in view a host embeds: an IPlugView owning a frame of the view toolkit. The frame
// lives from attached (or openHeadless) to removed; in between the subclass fills it (open)
// and empties it (close). On X11 the frame's window is a child of the host's, its events and
// timers on the run loop the host's plug frame offers (or one of our own when it offers none).
// Sizes the host sees are pixels: the frame's size in points times the content scale factor.
// Whatever the limits, the view's sides stay within what a screen holds (kMinPixels to
// kMaxPixels): sizes beyond are refused (onSize, a scale factor) or limited (the limits,
// checkSizeConstraint, setPointSize), and getSize never reports one.

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/IPlatformFrame.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>
#include <string>

namespace VSTGUI::X11
{
class CX11PlatformFrame;
class IRunLoop;
} // namespace VSTGUI::X11

namespace Steinberg::Vst
{

class VSTGUIEditor : public EditorView, public IPlugViewContentScaleSupport
{
public:
    // size is the view's size until the subclass sets another; null gives an empty one.
    explicit VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // The pixels a side of the view may have, at any scale factor.
    static constexpr int32 kMinPixels = 16;
    static constexpr int32 kMaxPixels = 8192;
    // Whether size (points) has kMinPixels to kMaxPixels a side at scale, rounded as the view's
    // pixels are.
    static bool fitsScreen(const VSTGUI::CPoint& size, double scale);

    // IPlugView (UI thread). attached creates the frame and opens it; a type other than the
    // platform's, a null parent or a second attach is refused. removed closes and drops it.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API removed() SMTG_OVERRIDE;
    // The view's size; kResultFalse (size left alone) while it has none a screen could hold.
    tresult PLUGIN_API getSize(ViewRect* size) SMTG_OVERRIDE;
    // A size change the subclass refuses (beforeSizeChange), or one outside the limits or the
    // screen's, leaves the view as it was and answers kResultFalse.
    tresult PLUGIN_API onSize(ViewRect* newSize) SMTG_OVERRIDE;
    tresult PLUGIN_API canResize() SMTG_OVERRIDE;
    // Moves rect into the size limits and the screen's (keeping its top left unless its far
    // edges would not be representable); kResultTrue when resizable.
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) SMTG_OVERRIDE;
    // Keys a host routes through the view go to the frame's focus view.
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) SMTG_OVERRIDE;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) SMTG_OVERRIDE;
    // IPlugViewContentScaleSupport: the same picture at factor pixels per point (0.5 to 4); the
    // host is asked for the new size in pixels. A factor at which the view's size would not fit
    // a screen is refused (kResultFalse): the view keeps its scale.
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) SMTG_OVERRIDE;
    double getContentScaleFactor() const { return m_scaleFactor; }

    // Opens the view without a window, on a headless platform (tests and tools).
    tresult openHeadless();
    bool isOpen() const { return m_frame != nullptr; }
    VSTGUI::CFrame* getFrame() const { return m_frame; }
    IPlugFrame* getPlugFrame() const { return plugFrame; }

    // The sizes the host may give the view (in points), within the screen's at the current
    // scale; equal limits make it fixed.
    void setSizeLimits(const VSTGUI::CPoint& minSize, const VSTGUI::CPoint& maxSize);
    const VSTGUI::CPoint& getMinSize() const { return m_minSize; }
    const VSTGUI::CPoint& getMaxSize() const { return m_maxSize; }
    // Asks the host for a new size (points) through its plug frame; without one (headless)
    // the view takes it at once. True when the view now has it or the host accepted the request;
    // false for a size a screen could not hold.
    bool requestViewSize(const VSTGUI::CPoint& size);
    // The view's size in points (the host's pixels divided by the scale factor).
    VSTGUI::CPoint getPointSize() const;
    // The X11 window while attached to one, else null.
    VSTGUI::X11::CX11PlatformFrame* getX11Frame() const { return m_x11; }

    // The platform types this view embeds into: "X11EmbedWindowID" on Linux.
    static bool isSupportedPlatformType(FIDString type);

    OBJ_METHODS(VSTGUIEditor, EditorView)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
    END_DEFINE_INTERFACES(EditorView)
    REFCOUNT_METHODS(EditorView)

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
    // Sets the size from points, in the host's pixels, limited to what a screen holds.
    void setPointSize(const VSTGUI::CPoint& size);
    // The window side of the frame: an X11 window in parent; null (the attach is refused) when
    // it cannot be made.
    virtual std::unique_ptr<VSTGUI::IPlatformFrame> createPlatformFrame(void* parent,
                                                                        FIDString platformType);

private:
    tresult openFrame(void* parent, FIDString platformType,
                      std::unique_ptr<VSTGUI::IPlatformFrame> platform);
    struct PixelLimits
    {
        int32 minWidth;
        int32 minHeight;
        int32 maxWidth;
        int32 maxHeight;

        bool holds(int64 width, int64 height) const
        {
            return width >= minWidth && width <= maxWidth && height >= minHeight &&
                   height <= maxHeight;
        }
    };
    static constexpr PixelLimits kScreenLimits{kMinPixels, kMinPixels, kMaxPixels, kMaxPixels};
    // The sides in pixels the view may take at the current scale: its limits (without any, all
    // a screen holds) limited to the screen's.
    PixelLimits pixelLimits() const;
    std::shared_ptr<VSTGUI::X11::IRunLoop> makeRunLoop();

    VSTGUI::CFrame* m_frame = nullptr;
    VSTGUI::X11::CX11PlatformFrame* m_x11 = nullptr;
    double m_scaleFactor = 1.0;
    VSTGUI::CPoint m_minSize;
    VSTGUI::CPoint m_maxSize;
    bool m_limited = false;
};

} // namespace Steinberg::Vst
