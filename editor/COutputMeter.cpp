#include "editor/COutputMeter.h"

#include "editor/CVuMeterKiv.h"
#include "frame/PlugInRecords.h"

#include <filesystem>
#include <string>

namespace
{
// Ballistics at the editor's redraw rate: a peak shows at once and falls back over half a
// second, on a dB scale from -60 to 0 across the bar.
constexpr float kRedrawsPerSecond = 20.0f;
constexpr float kAttackMs = 10.0f;
constexpr float kReleaseMs = 500.0f;

VSTGUI::CBitmap image(const EditorMessage& request, const char* name)
{
    if (!name || !*name)
        return {};
    const char* folder = request.resourceFolder ? request.resourceFolder : "";
    return VSTGUI::CBitmap((std::filesystem::path(folder) / name).string());
}
} // namespace

COutputMeter* COutputMeter::create(const EditorMessage& request)
{
    const VSTGUI::CBitmap on = image(request, request.bitmapName);
    const VSTGUI::CBitmap off = image(request, request.offBitmapName);
    if (!on.isLoaded() || !off.isLoaded())
        return nullptr;
    const VSTGUI::CRect rect(request.left, request.top, request.right, request.bottom);
    const int leds = request.subPixmaps > 1 ? request.subPixmaps : kDefaultLeds;
    const auto orientation =
        rect.getWidth() >= rect.getHeight() ? VSTGUI::kHorizontal : VSTGUI::kVertical;
    auto* bar = new CVuMeterKiv(rect, on, off, leds, false, false, orientation);
    bar->m_detector.init(kRedrawsPerSecond, true, CLevelDetector::kPeak, kAttackMs, kReleaseMs,
                         true);
    bar->m_detector.reset();
    // The detector sets the fall; the bar's own fall limit would only make it coarser.
    bar->setDecreaseStepValue(1.0f);
    bar->remember(); // ours; the editor gets the one the view was made with
    return new COutputMeter(bar);
}

void* COutputMeter::view() const
{
    return static_cast<VSTGUI::CView*>(m_bar);
}

void COutputMeter::setLevel(float peak)
{
    m_bar->setValue(peak);
}

void COutputMeter::release()
{
    m_bar->forget();
    delete this;
}
