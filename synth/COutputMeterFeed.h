#pragma once

#include <string_view>

class COutputLevel;
class IOutputMeter;
class ISynthViews;
struct EditorMessage;

// The editor's two output meters, left and right, as the synth holds them: made through the
// editor's views when the editor asks for "OutputMeterL" or "OutputMeterR", fed with the
// output's peak at every timer ping. UI thread only.
class COutputMeterFeed
{
public:
    COutputMeterFeed() = default;
    COutputMeterFeed(const COutputMeterFeed&) = delete;
    COutputMeterFeed& operator=(const COutputMeterFeed&) = delete;
    ~COutputMeterFeed() { release(); }

    // True for the names this class answers.
    static bool isMeterName(std::string_view name);
    // The view of the meter the request names, with one reference for the editor; it replaces
    // a meter of the same channel from earlier views. Null without views or a meter.
    void* create(ISynthViews* views, const EditorMessage& request);
    // Moves every meter to the peak measured since the last call; measuring runs only while
    // a meter exists.
    void update(COutputLevel& level);
    // Lets go of the meters (the editor closes).
    void release();

    bool empty() const { return !m_meters[0] && !m_meters[1]; }

private:
    IOutputMeter* m_meters[2] = {nullptr, nullptr};
};
