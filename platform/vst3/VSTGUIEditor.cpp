#include "platform/vst3/VSTGUIEditor.h"

#include "platform/vst3/HostRunLoop.h"
#include "platform/vstgui/CHeadlessPlatformFrame.h"
#include "platform/vstgui/x11/CThreadRunLoop.h"
#include "platform/vstgui/x11/CX11PlatformFrame.h"

#include "platform/vst3/sdk/VirtualKeyCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Steinberg::Vst
{
namespace
{
constexpr double kMinScaleFactor = 0.5;
constexpr double kMaxScaleFactor = 4.0;
// Points times the factor are rounded to whole pixels, halves away from zero.
constexpr double kHalfPixel = 0.5;

// Points as whole pixels at scale, limited to what a screen holds (NaN gives the least).
int32 screenPixels(VSTGUI::CCoord points, double scale)
{
    const double pixels = points * scale;
    if (!(pixels >= VSTGUIEditor::kMinPixels))
        return VSTGUIEditor::kMinPixels;
    if (pixels >= VSTGUIEditor::kMaxPixels)
        return VSTGUIEditor::kMaxPixels;
    return static_cast<int32>(std::lround(pixels));
}

// A side of a rect in 64 bits: a hostile host's edges may lie 2^32 apart.
int64 side(int32 from, int32 to)
{
    return int64{to} - from;
}

// A rect with these sides (at most kMaxPixels) at the top left of at, moved up or left only
// where its far edges would not be representable there.
ViewRect sizedRect(const ViewRect& at, int64 width, int64 height)
{
    constexpr int64 kLargest = std::numeric_limits<int32>::max();
    const int64 left = std::min<int64>(at.left, kLargest - width);
    const int64 top = std::min<int64>(at.top, kLargest - height);
    return ViewRect(static_cast<int32>(left), static_cast<int32>(top),
                    static_cast<int32>(left + width), static_cast<int32>(top + height));
}

// A key as the host routes it through the view, as the toolkit's key; nothing for keys the
// toolkit has no use for.
bool toVstKeyCode(char16 key, int16 keyCode, int16 modifiers, VSTGUI::VstKeyCode& out)
{
    using VSTGUI::VirtualKey;
    struct Entry
    {
        int16 code;
        VirtualKey key;
    };
    static constexpr Entry kKeys[] = {
        {KEY_RETURN, VirtualKey::Enter},  {KEY_ENTER, VirtualKey::Enter},
        {KEY_ESCAPE, VirtualKey::Escape}, {KEY_BACK, VirtualKey::Backspace},
        {KEY_DELETE, VirtualKey::Delete}, {KEY_LEFT, VirtualKey::Left},
        {KEY_RIGHT, VirtualKey::Right},   {KEY_UP, VirtualKey::Up},
        {KEY_DOWN, VirtualKey::Down},     {KEY_HOME, VirtualKey::Home},
        {KEY_END, VirtualKey::End},       {KEY_TAB, VirtualKey::Tab},
    };
    uint8_t modifierBits = 0;
    if (modifiers & kShiftKey)
        modifierBits |= VSTGUI::kModifierShift;
    // Control is the command key on Linux.
    if (modifiers & (kCommandKey | kControlKey))
        modifierBits |= VSTGUI::kModifierControl;
    if (modifiers & kAlternateKey)
        modifierBits |= VSTGUI::kModifierAlt;
    for (const Entry& entry : kKeys)
    {
        if (entry.code == keyCode)
        {
            out = VSTGUI::VstKeyCode::fromVirtualKey(entry.key, modifierBits);
            return true;
        }
    }
    // Lone surrogates and control characters type nothing.
    if (key < 0x20 || key == 0x7f || (key >= 0xd800 && key <= 0xdfff))
        return false;
    out = VSTGUI::VstKeyCode::fromCharacter(key, modifierBits);
    return true;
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
    // strcmp must not see a null pointer, so the null test comes first.
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0;
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return isSupportedPlatformType(type) ? kResultTrue : kResultFalse;
}

// Both arguments are checked before createPlatformFrame runs, so a null parent or a foreign type
// never gets as far as making a window. If a frame is already open, openFrame refuses and its
// unique_ptr destroys the new platform frame.
tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (parent == nullptr)
        return kInvalidArgument;
    if (!isSupportedPlatformType(type))
        return kResultFalse;
    return openFrame(parent, type, createPlatformFrame(parent, type));
}

// The null parent is what tells openFrame to bypass the SDK's window handling; the subclass's open
// receives null for both arguments too.
tresult VSTGUIEditor::openHeadless()
{
    return openFrame(nullptr, nullptr, std::make_unique<VSTGUI::CHeadlessPlatformFrame>());
}

// Asks the plug frame for its run loop at this moment, so the host must have set the plug frame
// before attaching for its loop to be used.
std::shared_ptr<VSTGUI::X11::IRunLoop> VSTGUIEditor::makeRunLoop()
{
    FUnknownPtr<Linux::IRunLoop> hostRunLoop(plugFrame);
    if (hostRunLoop)
        return std::make_shared<HostRunLoop>(hostRunLoop);
    return std::make_shared<VSTGUI::X11::CThreadRunLoop>();
}

std::unique_ptr<VSTGUI::IPlatformFrame> VSTGUIEditor::createPlatformFrame(void* parent, FIDString)
{
    std::string error;
    // The parent is the host's X window id, passed as a pointer-sized value.
    auto platform = VSTGUI::X11::CX11PlatformFrame::create(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent)), makeRunLoop(), getPointSize(),
        m_scaleFactor, error);
    if (!platform)
        std::fprintf(stderr, "Korvane editor: %s\n", error.c_str());
    return platform;
}

tresult VSTGUIEditor::openFrame(void* parent, FIDString platformType,
                                std::unique_ptr<VSTGUI::IPlatformFrame> platform)
{
    if (m_frame || !platform)
        return kResultFalse;
    // Taken before the move below empties platform; null when the platform is not an X11 one, as
    // with openHeadless.
    auto* x11 = dynamic_cast<VSTGUI::X11::CX11PlatformFrame*>(platform.get());
    const VSTGUI::CPoint size = getPointSize();
    m_frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, size.x, size.y), std::move(platform));
    // Both members are set before open runs, so the subclass can already use getFrame and
    // getX11Frame there.
    m_x11 = x11;
    if (!open(parent, platformType))
    {
        // Same teardown as in removed but without calling close: a subclass whose open returns
        // false has to clean up its own partial work.
        if (m_x11)
            m_x11->close();
        m_x11 = nullptr;
        m_frame->forget();
        m_frame = nullptr;
        return kResultFalse;
    }
    // The SDK view records the window and tells the controller.
    if (parent != nullptr)
        return EditorView::attached(parent, platformType);
    // With no parent window to record, only the attached notification is given.
    attachedToParent();
    return kResultOk;
}

// The order matters: the subclass empties the frame while it still exists, then the X11 window
// closes, and only then is the frame's reference dropped, since that may destroy the object m_x11
// points to. Clearing m_frame makes a second call answer kResultFalse.
tresult PLUGIN_API VSTGUIEditor::removed()
{
    if (!m_frame)
        return kResultFalse;
    close();
    // The window goes now, whoever still holds the frame.
    if (m_x11)
        m_x11->close();
    m_x11 = nullptr;
    m_frame->forget();
    m_frame = nullptr;
    return EditorView::removed();
}

tresult PLUGIN_API VSTGUIEditor::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    if (!kScreenLimits.holds(side(rect.left, rect.right), side(rect.top, rect.bottom)))
        return kResultFalse;
    *size = rect;
    return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    const int64 width = side(newSize->left, newSize->right);
    const int64 height = side(newSize->top, newSize->bottom);
    if (!pixelLimits().holds(width, height))
        return kResultFalse;
    const VSTGUI::CPoint points(static_cast<double>(width) / m_scaleFactor,
                                static_cast<double>(height) / m_scaleFactor);
    const VSTGUI::CPoint oldPoints = getPointSize();
    const VSTGUI::CRect wanted(0, 0, points.x, points.y);
    const VSTGUI::CRect old(0, 0, oldPoints.x, oldPoints.y);
    if (wanted != old && !beforeSizeChange(wanted, old))
        return kResultFalse;
    rect = *newSize;
    if (m_frame)
        m_frame->setViewSize(wanted);
    return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::canResize()
{
    const PixelLimits limits = pixelLimits();
    const bool fixed = limits.minWidth == limits.maxWidth && limits.minHeight == limits.maxHeight;
    return m_limited && !fixed ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint(ViewRect* r)
{
    if (r == nullptr)
        return kInvalidArgument;
    if (canResize() != kResultTrue)
        return kResultFalse;
    const PixelLimits limits = pixelLimits();
    *r = sizedRect(*r, std::clamp<int64>(side(r->left, r->right), limits.minWidth, limits.maxWidth),
                   std::clamp<int64>(side(r->top, r->bottom), limits.minHeight, limits.maxHeight));
    return kResultTrue;
}

// Negative minimums become 0 and a maximum below its minimum is raised to it: 400 with 300 gives
// 400 for both, fixing that direction. The current size is not adjusted.
void VSTGUIEditor::setSizeLimits(const VSTGUI::CPoint& minSize, const VSTGUI::CPoint& maxSize)
{
    m_minSize = VSTGUI::CPoint(std::max<VSTGUI::CCoord>(minSize.x, 0),
                               std::max<VSTGUI::CCoord>(minSize.y, 0));
    m_maxSize = VSTGUI::CPoint(std::max(maxSize.x, m_minSize.x), std::max(maxSize.y, m_minSize.y));
    m_limited = true;
}

VSTGUIEditor::PixelLimits VSTGUIEditor::pixelLimits() const
{
    if (!m_limited)
        return kScreenLimits;
    return {screenPixels(m_minSize.x, m_scaleFactor), screenPixels(m_minSize.y, m_scaleFactor),
            screenPixels(m_maxSize.x, m_scaleFactor), screenPixels(m_maxSize.y, m_scaleFactor)};
}

bool VSTGUIEditor::fitsScreen(const VSTGUI::CPoint& size, double scale)
{
    const auto fits = [scale](VSTGUI::CCoord points)
    {
        // As screenPixels rounds them; NaN fits nowhere.
        const double pixels = points * scale;
        return pixels >= kMinPixels - kHalfPixel && pixels < kMaxPixels + kHalfPixel;
    };
    return fits(size.x) && fits(size.y);
}

// The division is sound because m_scaleFactor starts at 1 and is later only set to clamped values
// of at least 0.5.
VSTGUI::CPoint VSTGUIEditor::getPointSize() const
{
    return {rect.getWidth() / m_scaleFactor, rect.getHeight() / m_scaleFactor};
}

void VSTGUIEditor::setPointSize(const VSTGUI::CPoint& size)
{
    rect =
        sizedRect(rect, screenPixels(size.x, m_scaleFactor), screenPixels(size.y, m_scaleFactor));
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    VSTGUI::VstKeyCode code;
    if (!m_frame || !toVstKeyCode(key, keyCode, modifiers, code))
        return kResultFalse;
    // Only a positive answer counts as handled; otherwise kResultFalse leaves the key to the host.
    return m_frame->platformOnKeyDown(code) > 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    VSTGUI::VstKeyCode code;
    if (!m_frame || !toVstKeyCode(key, keyCode, modifiers, code))
        return kResultFalse;
    return m_frame->platformOnKeyUp(code) > 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor(ScaleFactor factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return kInvalidArgument;
    const double scale = std::clamp<double>(factor, kMinScaleFactor, kMaxScaleFactor);
    if (scale == m_scaleFactor)
        return kResultTrue;
    const VSTGUI::CPoint points = getPointSize();
    // The host keeps a view that has a size at a factor where that size still fits a screen.
    if (fitsScreen(points, m_scaleFactor) && !fitsScreen(points, scale))
        return kResultFalse;
    m_scaleFactor = scale;
    if (m_x11)
        m_x11->setScaleFactor(scale);
    // The same points in more pixels: the host sizes its window to them.
    const ViewRect old = rect;
    setPointSize(points);
    if (plugFrame && m_frame)
    {
        ViewRect wanted = rect;
        rect = old;
        // A host answers with onSize; one that does not leaves the view its new pixels.
        plugFrame->resizeView(this, &wanted);
        if (rect.getWidth() == old.getWidth() && rect.getHeight() == old.getHeight())
            rect = wanted;
    }
    return kResultTrue;
}

bool VSTGUIEditor::requestViewSize(const VSTGUI::CPoint& size)
{
    if (!fitsScreen(size, m_scaleFactor))
        return false;
    ViewRect wanted =
        sizedRect(rect, screenPixels(size.x, m_scaleFactor), screenPixels(size.y, m_scaleFactor));
    if (wanted.getWidth() == rect.getWidth() && wanted.getHeight() == rect.getHeight())
        return true;
    // The host answers a request with onSize.
    if (plugFrame)
        return plugFrame->resizeView(this, &wanted) == kResultTrue;
    return onSize(&wanted) == kResultTrue;
}

} // namespace Steinberg::Vst
