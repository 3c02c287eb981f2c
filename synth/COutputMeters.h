#pragma once

#include <string_view>

class COutputLevel;
class CVuMeterKiv;
struct EditorMessage;

namespace VSTGUI
{
class CView;
}

// The editor's two output meters, left and right: LED bars the synth makes when the editor
// asks for "OutputMeterL" or "OutputMeterR", fed with the output's peak at every timer ping.
// UI thread only.
class COutputMeters
{
public:
    // The LEDs of a bar unless the description's "sub-pixmaps" gives another count.
    static constexpr int kDefaultLeds = 30;

    COutputMeters() = default;
    COutputMeters(const COutputMeters&) = delete;
    COutputMeters& operator=(const COutputMeters&) = delete;
    ~COutputMeters() { release(); }

    // True for the names this class answers.
    static bool isMeterName(std::string_view name);
    // The meter the request names, with one reference for the editor; it replaces a meter of
    // the same channel from earlier views. Null without both images.
    VSTGUI::CView* create(const EditorMessage& request);
    // Moves every meter to the peak measured since the last call.
    void update(COutputLevel& level);
    // Lets go of the meters (the editor closes); measuring stops.
    void release();

    bool empty() const { return !m_meters[0] && !m_meters[1]; }

private:
    CVuMeterKiv* m_meters[2] = {nullptr, nullptr};
};
