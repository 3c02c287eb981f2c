#pragma once

#include "synth/IOutputMeter.h"

class CVuMeterKiv;
struct EditorMessage;

// One of the editor's two output meters, left or right: an LED bar the synth asks for when the
// editor wants "OutputMeterL" or "OutputMeterR", moved to the output's peak at every timer
// ping. UI thread only.
class COutputMeter final : public IOutputMeter
{
public:
    // The LEDs of a bar unless the description's "sub-pixmaps" gives another count.
    static constexpr int kDefaultLeds = 30;

    // The meter the request describes; view() hands it to the editor with one reference of
    // its own, while the meter keeps another until release(). Null without both images.
    static COutputMeter* create(const EditorMessage& request);
    COutputMeter(const COutputMeter&) = delete;
    COutputMeter& operator=(const COutputMeter&) = delete;

    // The bar, as a CView.
    void* view() const override;
    void setLevel(float peak) override;
    // Lets go of the bar and deletes the meter.
    void release() override;

private:
    explicit COutputMeter(CVuMeterKiv* bar) : m_bar(bar) {}
    ~COutputMeter() override = default;

    CVuMeterKiv* m_bar;
};
