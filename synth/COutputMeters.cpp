#include "synth/COutputMeters.h"

#include "editor/CVuMeterKiv.h"
#include "frame/PlugInRecords.h"
#include "synth/COutputLevel.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
constexpr std::string_view kNames[2] = {"OutputMeterL", "OutputMeterR"};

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

bool COutputMeters::isMeterName(std::string_view name)
{
    return name == kNames[0] || name == kNames[1];
}

VSTGUI::CView* COutputMeters::create(const EditorMessage& request)
{
    const std::string_view name = request.viewName ? request.viewName : "";
    const int channel = name == kNames[0] ? 0 : name == kNames[1] ? 1 : -1;
    if (channel < 0)
        return nullptr;
    const VSTGUI::CBitmap on = image(request, request.bitmapName);
    const VSTGUI::CBitmap off = image(request, request.offBitmapName);
    if (!on.isLoaded() || !off.isLoaded())
        return nullptr;
    const VSTGUI::CRect rect(request.left, request.top, request.right, request.bottom);
    const int leds = request.subPixmaps > 1 ? request.subPixmaps : kDefaultLeds;
    const auto orientation = rect.getWidth() >= rect.getHeight() ? VSTGUI::kHorizontal
                                                                 : VSTGUI::kVertical;
    auto* meter = new CVuMeterKiv(rect, on, off, leds, false, false, orientation);
    meter->m_detector.init(kRedrawsPerSecond, true, CLevelDetector::kPeak, kAttackMs, kReleaseMs,
                           true);
    meter->m_detector.reset();
    // The detector sets the fall; the bar's own fall limit would only make it coarser.
    meter->setDecreaseStepValue(1.0f);
    if (m_meters[channel])
        m_meters[channel]->forget();
    meter->remember(); // ours; the editor gets the one the view was made with
    m_meters[channel] = meter;
    return meter;
}

void COutputMeters::update(COutputLevel& level)
{
    level.setWanted(!empty());
    for (int c = 0; c < 2; ++c)
    {
        const float peak = level.take(c);
        if (m_meters[c])
            m_meters[c]->setValue(std::min(peak, 1.0f));
    }
}

void COutputMeters::release()
{
    for (CVuMeterKiv*& meter : m_meters)
        if (meter)
        {
            meter->forget();
            meter = nullptr;
        }
}
