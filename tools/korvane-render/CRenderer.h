#pragma once

#include "tools/korvane-render/CComponentHandler.h"
#include "tools/korvane-render/CPluginInstance.h"
#include "tools/korvane-render/CWavWriter.h"
#include "tools/korvane-render/Performance.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::render
{

struct RenderSettings
{
    int sampleRate = 48000;
    int blockSize = 512;
    double tailSeconds = 2.0;
    // Set at the start, after the performance's own settings; a title named here replaces the
    // performance's moves of that parameter.
    std::vector<std::pair<std::string, std::string>> overrides;
};

struct RenderSummary
{
    std::int64_t frames = 0;
    double seconds = 0.0;
    double peak = 0.0;          // largest magnitude over both channels
    double rms = 0.0;           // over both channels
    std::int64_t nonFinite = 0; // NaN or infinite samples the plug-in produced
};

// A render should not run for hours by accident (a stray tick far in a MIDI file).
inline constexpr double kMaxRenderSeconds = 3600.0;

// Plays a performance through the plug-in's process call, block by block, as a host plays a
// track: note events at their sample offsets, parameter changes (settings, edits the
// controller reports, MIDI controllers through the plug-in's MIDI mapping) and the transport.
class CRenderer
{
public:
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    CRenderer(CPluginInstance& plugin, CComponentHandler& handler);

    // Throws what render would throw for the performance's length, its settings and the
    // overrides (an unknown title, a value out of range), touching nothing: lets the caller
    // check them before it opens the output.
    void validate(const Performance& performance, const RenderSettings& settings);

    // Resolves every setting's title and value first, so a bad one fails before any sound.
    RenderSummary render(const Performance& performance, const RenderSettings& settings,
                         CWavWriter& output, const Progress& progress = {});

    static std::int64_t lengthInFrames(const Performance& performance,
                                       const RenderSettings& settings);

private:
    struct Change
    {
        std::int64_t frame;
        Steinberg::Vst::ParamID id;
        double value;
    };

    std::vector<Change> scheduleChanges(const Performance& performance,
                                        const RenderSettings& settings);
    void prepare(const RenderSettings& settings);
    void stop();

    CPluginInstance& m_plugin;
    CComponentHandler& m_handler;
    bool m_active = false;
};

} // namespace korvane::render
