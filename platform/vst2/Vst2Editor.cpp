/*
 * Embeds one plug-in view in the X11 window a VST 2 host passes in, and serves that view as its
 * plug frame. open() creates the view, sets the frame, stores it in m_view and attaches it;
 * close() undoes this and also runs from the destructor. A non-null m_view is what marks the
 * editor as open, so rect() and resizeView() decide by it. Size requests from the view go through
 * m_sizeWindow to the host first and come back to the view by onSize().
 */
#include "platform/vst2/Vst2Editor.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace korvane::vst2
{

using namespace Steinberg;

namespace
{
int16_t toInt16(int32 v)
{
    // ERect has 16-bit edges, so a height of 40000 becomes 32767 here instead of wrapping to a
    // negative number.
    return static_cast<int16_t>(std::clamp<int32>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}
} // namespace

Vst2Editor::Vst2Editor(Vst::IEditController* controller, SizeWindow sizeWindow)
    : m_controller(controller), m_sizeWindow(std::move(sizeWindow))
{
}

Vst2Editor::~Vst2Editor()
{
    close();
}

IPtr<IPlugView> Vst2Editor::createView() const
{
    if (m_controller == nullptr)
        return nullptr;
    return owned(m_controller->createView(Vst::ViewType::kEditor));
}

bool Vst2Editor::open(void* parent)
{
    if (parent == nullptr || m_view)
        return false;
    IPtr<IPlugView> view = createView();
    if (!view || view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    view->setFrame(this);
    // Set before attaching: the view may ask for a size while it opens.
    m_view = view;
    if (view->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        m_view = nullptr;
        view->setFrame(nullptr);
        return false;
    }
    return true;
}

void Vst2Editor::close()
{
    if (!m_view)
        return;
    // The local reference keeps the view alive through removed(), while m_view is already null: a
    // resizeView() call made during removal then gets kInvalidArgument.
    const IPtr<IPlugView> view = m_view;
    m_view = nullptr;
    view->removed();
    view->setFrame(nullptr);
}

const ERect* Vst2Editor::rect()
{
    ViewRect size;
    if (m_view)
    {
        if (m_view->getSize(&size) != kResultOk)
            return nullptr;
    }
    else
    {
        // A host sizes its window before it opens the editor.
        const IPtr<IPlugView> view = createView();
        // This view is asked for its size without being attached, and is released on return.
        if (!view || view->getSize(&size) != kResultOk)
            return nullptr;
    }
    setRect(size);
    return &m_rect;
}

void Vst2Editor::setRect(const ViewRect& size)
{
    m_rect.top = 0;
    m_rect.left = 0;
    m_rect.bottom = toInt16(size.getHeight());
    m_rect.right = toInt16(size.getWidth());
}

tresult PLUGIN_API Vst2Editor::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr || view != m_view)
        return kInvalidArgument;
    if (!m_sizeWindow || !m_sizeWindow(newSize->getWidth(), newSize->getHeight()))
        return kResultFalse;
    // A VST 2 host resizes its window and no more: the view takes the size from here.
    return view->onSize(newSize);
}

tresult PLUGIN_API Vst2Editor::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPlugFrame::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        return m_runLoop.queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

} // namespace korvane::vst2
