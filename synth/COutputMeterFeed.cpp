/*
 * Carries output peaks from COutputLevel to the editor's meters. A channel's slot is filled by
 * create, fed by update and emptied by release. Measuring is switched only in update, so it goes
 * on after release until the next update.
 */
#include "synth/COutputMeterFeed.h"

#include "frame/PlugInRecords.h"
#include "synth/COutputLevel.h"
#include "synth/IOutputMeter.h"
#include "synth/ISynthViews.h"

#include <algorithm>

namespace
{
constexpr std::string_view kNames[2] = {"OutputMeterL", "OutputMeterR"};
} // namespace

bool COutputMeterFeed::isMeterName(std::string_view name)
{
    return name == kNames[0] || name == kNames[1];
}

void* COutputMeterFeed::create(ISynthViews* views, const EditorMessage& request)
{
    const std::string_view name = request.viewName ? request.viewName : "";
    const int channel = name == kNames[0] ? 0 : name == kNames[1] ? 1 : -1;
    if (channel < 0 || !views)
        return nullptr;
    IOutputMeter* meter = views->createOutputMeter(request);
    if (!meter)
        return nullptr;
    // The old meter goes only once its replacement exists, so a failed request keeps it.
    if (m_meters[channel])
        m_meters[channel]->release();
    m_meters[channel] = meter;
    return meter->view();
}

void COutputMeterFeed::update(COutputLevel& level)
{
    level.setWanted(!empty());
    for (int c = 0; c < 2; ++c)
    {
        // Taken even without a meter, so no old peak is left waiting for a later one; a peak of
        // 1.8 reaches the meter as 1.0.
        const float peak = level.take(c);
        if (m_meters[c])
            m_meters[c]->setLevel(std::min(peak, 1.0f));
    }
}

void COutputMeterFeed::release()
{
    for (IOutputMeter*& meter : m_meters)
        if (meter)
        {
            meter->release();
            meter = nullptr;
        }
}
