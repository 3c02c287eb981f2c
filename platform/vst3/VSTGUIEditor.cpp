#include "platform/vst3/VSTGUIEditor.h"

#include "platform/vstgui/CHeadlessPlatformFrame.h"

#include <algorithm>
#include <cstring>

namespace Steinberg::Vst
{
namespace
{
VSTGUI::CRect toCRect(const ViewRect& r)
{
    return VSTGUI::CRect(r.left, r.top, r.right, r.bottom);
}
} // namespace

VSTGUIEditor::VSTGUIEditor(EditController* controller, ViewRect* size)
    : EditorView(controller, size)
{
}

VSTGUIEditor::~VSTGUIEditor()
{
    // close is the subclass's, gone by now: a subclass that may be destroyed open calls
    // removed in its own destructor. Here only the frame is dropped.
    if (m_frame)
        m_frame->forget();
}

bool VSTGUIEditor::isSupportedPlatformType(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0;
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return isSupportedPlatformType(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (parent == nullptr)
        return kInvalidArgument;
    if (!isSupportedPlatformType(type))
        return kResultFalse;
    return openFrame(parent, type, createPlatformFrame(parent, type));
}

tresult VSTGUIEditor::openHeadless()
{
    return openFrame(nullptr, nullptr, std::make_unique<VSTGUI::CHeadlessPlatformFrame>());
}

std::unique_ptr<VSTGUI::IPlatformFrame> VSTGUIEditor::createPlatformFrame(void*, FIDString)
{
    return std::make_unique<VSTGUI::CHeadlessPlatformFrame>();
}

tresult VSTGUIEditor::openFrame(void* parent, FIDString platformType,
                                std::unique_ptr<VSTGUI::IPlatformFrame> platform)
{
    if (m_frame)
        return kResultFalse;
    m_frame = new VSTGUI::CFrame(toCRect(rect), std::move(platform));
    if (!open(parent, platformType))
    {
        m_frame->forget();
        m_frame = nullptr;
        return kResultFalse;
    }
    // The SDK view records the window and tells the controller.
    if (parent != nullptr)
        return EditorView::attached(parent, platformType);
    attachedToParent();
    return kResultOk;
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    if (!m_frame)
        return kResultFalse;
    close();
    m_frame->forget();
    m_frame = nullptr;
    return EditorView::removed();
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    if (newSize->getWidth() < 0 || newSize->getHeight() < 0 || !withinLimits(*newSize))
        return kResultFalse;
    const VSTGUI::CRect wanted(0, 0, newSize->getWidth(), newSize->getHeight());
    const VSTGUI::CRect old(0, 0, rect.getWidth(), rect.getHeight());
    if (wanted != old && !beforeSizeChange(wanted, old))
        return kResultFalse;
    rect = *newSize;
    if (m_frame)
        m_frame->setViewSize(wanted);
    return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::canResize()
{
    return m_limited && m_minSize != m_maxSize ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint(ViewRect* r)
{
    if (r == nullptr)
        return kInvalidArgument;
    if (canResize() != kResultTrue)
        return kResultFalse;
    const auto clamp = [](int32 v, VSTGUI::CCoord lo, VSTGUI::CCoord hi)
    { return std::clamp(v, static_cast<int32>(lo), static_cast<int32>(hi)); };
    r->right = r->left + clamp(r->getWidth(), m_minSize.x, m_maxSize.x);
    r->bottom = r->top + clamp(r->getHeight(), m_minSize.y, m_maxSize.y);
    return kResultTrue;
}

void VSTGUIEditor::setSizeLimits(const VSTGUI::CPoint& minSize, const VSTGUI::CPoint& maxSize)
{
    m_minSize = VSTGUI::CPoint(std::max<VSTGUI::CCoord>(minSize.x, 0),
                               std::max<VSTGUI::CCoord>(minSize.y, 0));
    m_maxSize = VSTGUI::CPoint(std::max(maxSize.x, m_minSize.x), std::max(maxSize.y, m_minSize.y));
    m_limited = true;
}

bool VSTGUIEditor::withinLimits(const ViewRect& size) const
{
    return !m_limited || (size.getWidth() >= m_minSize.x && size.getWidth() <= m_maxSize.x &&
                          size.getHeight() >= m_minSize.y && size.getHeight() <= m_maxSize.y);
}

bool VSTGUIEditor::requestViewSize(const VSTGUI::CPoint& size)
{
    ViewRect wanted(rect.left, rect.top, rect.left + static_cast<int32>(size.x),
                    rect.top + static_cast<int32>(size.y));
    if (wanted.getWidth() == rect.getWidth() && wanted.getHeight() == rect.getHeight())
        return true;
    // The host answers a request with onSize.
    if (plugFrame)
        return plugFrame->resizeView(this, &wanted) == kResultTrue;
    return onSize(&wanted) == kResultTrue;
}

} // namespace Steinberg::Vst
