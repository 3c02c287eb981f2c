#pragma once

// The plug-in's view in a VST 2 host's window: created from the edit controller on effEditOpen,
// embedded in the host's X11 window, removed and released on effEditClose. The view sees this
// object as its plug frame: its run loop is the IdleRunLoop that effEditIdle turns, and a size
// it asks for goes to the host as audioMasterSizeWindow. UI thread only.

#include "platform/vst2/IdleRunLoop.h"
#include "platform/vst2/Vst2Abi.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <functional>

namespace korvane::vst2
{

class Vst2Editor final : public Steinberg::IPlugFrame
{
public:
    // Asks the host to make its window width x height pixels; true when it did.
    using SizeWindow = std::function<bool(int32_t width, int32_t height)>;

    Vst2Editor(Steinberg::Vst::IEditController* controller, SizeWindow sizeWindow);
    ~Vst2Editor();
    Vst2Editor(const Vst2Editor&) = delete;
    Vst2Editor& operator=(const Vst2Editor&) = delete;

    // Embeds a new view in the X11 window parent (the window id as a pointer-sized value).
    // False, with nothing changed, for a null parent, while open, or when the view refuses.
    bool open(void* parent);
    // Removes and releases the view; nothing when closed.
    void close();
    bool isOpen() const { return m_view != nullptr; }
    // The editor's size in pixels: the open view's, else a new view's. Null when the controller
    // has no view. Valid until the next call.
    const ERect* rect();
    // One turn of the view's run loop.
    void idle() { m_runLoop.idle(); }
    const IdleRunLoop& runLoop() const { return m_runLoop; }

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    // Offers the run loop as well, as a Linux host's plug frame does.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the wrapper, outliving every view it frames: no reference count.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::IPtr<Steinberg::IPlugView> createView() const;
    void setRect(const Steinberg::ViewRect& size);

    Steinberg::Vst::IEditController* m_controller;
    SizeWindow m_sizeWindow;
    IdleRunLoop m_runLoop;
    Steinberg::IPtr<Steinberg::IPlugView> m_view;
    ERect m_rect{};
};

} // namespace korvane::vst2
