// korvane-render: loads the Korvane VST 3 bundle as a host does and renders a MIDI file or
// the built-in demo phrase to a WAV file.

#include "tools/korvane-render/CComponentHandler.h"
#include "tools/korvane-render/CHostApplication.h"
#include "tools/korvane-render/CPluginInstance.h"
#include "tools/korvane-render/CPluginModule.h"
#include "tools/korvane-render/CProgressBar.h"
#include "tools/korvane-render/CRenderer.h"
#include "tools/korvane-render/CWavWriter.h"
#include "tools/korvane-render/CommandLine.h"
#include "tools/korvane-render/MidiFile.h"
#include "tools/korvane-render/Performance.h"
#include "tools/korvane-render/RenderError.h"
#include "tools/korvane-render/SameFile.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <unistd.h>

#ifndef KORVANE_DEFAULT_BUNDLE
#define KORVANE_DEFAULT_BUNDLE "Korvane.vst3"
#endif

namespace
{

using namespace korvane::render;

std::string dbfs(double linear)
{
    if (linear <= 0.0)
        return "-inf dBFS";
    char text[32];
    // The sign shows a level above full scale at a glance.
    std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(linear));
    return text;
}

void listParameters(CPluginInstance& plugin)
{
    for (const ParameterDescription& p : plugin.parameters())
    {
        auto& c = plugin.controller();
        std::printf("%10u  %-24s %s", p.id, ("\"" + p.title + "\"").c_str(),
                    plugin.valueText(p.id).c_str());
        if (!p.units.empty())
            std::printf(" %s", p.units.c_str());
        if (p.flags & Steinberg::Vst::ParameterInfo::kIsList)
            std::printf("  (%d %s)", p.stepCount + 1, p.stepCount == 0 ? "entry" : "entries");
        else
            std::printf("  (%g to %g)", c.normalizedParamToPlain(p.id, 0.0),
                        c.normalizedParamToPlain(p.id, 1.0));
        std::printf("\n");
    }
}

std::string bundlePath(const RenderOptions& options)
{
    return options.plugin.empty() ? KORVANE_DEFAULT_BUNDLE : options.plugin;
}

// Writing over a file the run reads, or both outputs to one file, would lose one of them.
void refuseOverwritingInputs(const RenderOptions& options)
{
    std::vector<NamedFile> inputs = {
        {"the plug-in module", CPluginModule::binaryPathFor(bundlePath(options))}};
    if (!options.midiFile.empty())
        inputs.push_back({"the MIDI file", options.midiFile});
    if (!options.loadState.empty())
        inputs.push_back({"the state file to load (--load-state)", options.loadState});
    std::vector<NamedFile> outputs = {{"the output (--output)", options.output}};
    if (!options.saveState.empty())
        outputs.push_back({"the state file to save (--save-state)", options.saveState});
    refuseSameFiles(inputs, outputs);
}

int run(const RenderOptions& options)
{
    // Listing the parameters writes nothing.
    if (!options.listParameters)
        refuseOverwritingInputs(options);

    // Read the music first: a bad file fails before the plug-in is loaded.
    const Performance performance =
        options.midiFile.empty()
            ? demoPhrase(options.tempoBpm)
            : performanceFromMidiFile(CMidiFileReader::read(options.midiFile), options.tempoBpm);

    // The host objects outlive the module and the instance, which hold references to them.
    CHostApplication host;
    CComponentHandler handler;
    CPluginModule module(bundlePath(options));
    CPluginInstance plugin(module, host, handler);

    if (!options.loadState.empty())
        if (const auto unread = plugin.loadState(options.loadState); unread > 0)
            std::fprintf(stderr,
                         "korvane-render: warning: the last %lld bytes of '%s' were not read\n",
                         static_cast<long long>(unread), options.loadState.c_str());
    if (options.listParameters)
    {
        listParameters(plugin);
        return 0;
    }

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    settings.overrides = options.settings;
    CRenderer renderer(plugin, handler);
    // Every title and value is checked before the output is touched: a bad one leaves an
    // existing file (or device) as it was.
    renderer.validate(performance, settings);
    const std::int64_t frames = CRenderer::lengthInFrames(performance, settings);
    if (containerFor(frames, options.format) == WavContainer::Rf64)
        std::fprintf(stderr,
                     "korvane-render: note: the render exceeds the 4 GiB of a WAV file; '%s' is "
                     "written as RF64 (WAV with 64-bit sizes)\n",
                     options.output.c_str());

    CWavWriter output(options.output, options.sampleRate, options.format, frames);
    CProgressBar bar(stderr, isatty(fileno(stderr)) != 0);
    const RenderSummary summary =
        renderer.render(performance, settings, output,
                        [&bar](std::int64_t done, std::int64_t total) { bar.update(done, total); });
    bar.finish();
    // The state is saved before the output replaces an old file, so a run that fails here
    // leaves the old output as it was.
    if (!options.saveState.empty())
        plugin.saveState(options.saveState);
    output.finish();

    if (summary.nonFinite > 0)
        std::fprintf(stderr,
                     "korvane-render: warning: the plug-in produced %lld non-finite samples\n",
                     static_cast<long long>(summary.nonFinite));
    if (output.clippedSamples() > 0)
        std::fprintf(stderr,
                     "korvane-render: warning: %lld samples of '%s' were clipped at full scale "
                     "(the render peaks at %s); lower the volume or use --format float\n",
                     static_cast<long long>(output.clippedSamples()), options.output.c_str(),
                     dbfs(summary.peak).c_str());
    std::printf("%s: %.2f s at %d Hz, peak %s, RMS %s\n", options.output.c_str(), summary.seconds,
                options.sampleRate, dbfs(summary.peak).c_str(), dbfs(summary.rms).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        const RenderOptions options =
            parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help)
        {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        }
        return run(options);
    }
    catch (const RenderError& e)
    {
        std::fprintf(stderr, "korvane-render: %s\n", e.what());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "korvane-render: unexpected failure: %s\n", e.what());
    }
    return 1;
}
