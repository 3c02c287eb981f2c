/*
 * Turns the argument list into a RenderOptions value and supplies the help text. One pass over the
 * arguments splits a long option at its first '=', then a chain of comparisons finds the option,
 * which fetches its value through takeValue; numbers also go through parseNumber, which checks
 * syntax and range together. A repeated option replaces its earlier value, except --set, which
 * accumulates. The first bad argument throws, so a caller gets either complete options or none.
 * Paths, parameter titles and setting values are passed on unchecked.
 */
#include "tools/korvane-render/CommandLine.h"

#include "tools/korvane-render/RenderError.h"

#include <charconv>
#include <cmath>

namespace korvane::render
{
namespace
{

// T is deduced from low and high together, so both need one type: a double option has to pass 0.0,
// not 0, as its lower bound. Both bounds are themselves accepted.
template <typename T>
T parseNumber(const std::string& option, const std::string& text, T low, T high, const char* kind)
{
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars skips no leading space and stops at the first character it cannot use, so ptr ==
    // end refuses trailing text: "48000Hz" stops at the H, and "512.5" read as an int stops at the
    // point. A number too large for T comes back as an error code, and NaN fails the range
    // comparisons.
    const bool ok = ec == std::errc() && ptr == end && !text.empty() && value >= low &&
                    value <= high && !(std::is_floating_point_v<T> && !std::isfinite(value));
    if (!ok)
    {
        auto show = [](T v)
        {
            std::string s = std::to_string(v);
            if constexpr (std::is_floating_point_v<T>)
            {
                // to_string gives a double six decimals: 600.0 becomes "600.000000", is cut to
                // "600." and then to "600". The point ends the search, so zeros of the whole part
                // survive. Integers have no point and must skip this, or 8000 would show as 8.
                s.erase(s.find_last_not_of('0') + 1);
                if (s.back() == '.')
                    s.pop_back();
            }
            return s;
        };
        throw RenderError(option + " needs " + kind + " from " + show(low) + " to " + show(high) +
                          ", not '" + text + "'");
    }
    return value;
}

} // namespace

RenderOptions parseCommandLine(const std::vector<std::string>& args)
{
    RenderOptions options;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        // Only long options are split, so a MIDI file name containing '=' stays whole. The first
        // '=' counts here: "--set=Filter Fc=60" leaves "Filter Fc=60" as the value.
        if (arg.rfind("--", 0) == 0)
        {
            if (auto eq = arg.find('='); eq != std::string::npos)
            {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                hasValue = true;
            }
        }
        // Advances i past the value it takes, so a branch must call it exactly once. The next
        // argument is taken even when it begins with '-'. hasValue, not an empty value, decides:
        // "--output=" yields an empty string and leaves the next argument alone.
        auto takeValue = [&]() -> std::string
        {
            if (hasValue)
                return value;
            if (i + 1 >= args.size())
                throw RenderError(arg + " needs a value");
            return args[++i];
        };
        auto noValue = [&]
        {
            if (hasValue)
                throw RenderError(arg + " takes no value");
        };

        // Parsing goes on after --help, so a bad argument later in the list still throws. The
        // catch-all branches must stay last, in their order: an unmatched argument starting with
        // '-' is refused, except a lone "-", which counts as a file name.
        if (arg == "--help" || arg == "-h")
        {
            noValue();
            options.help = true;
        }
        else if (arg == "--list-parameters")
        {
            noValue();
            options.listParameters = true;
        }
        else if (arg == "--output" || arg == "-o")
            options.output = takeValue();
        else if (arg == "--plugin")
            options.plugin = takeValue();
        else if (arg == "--sample-rate")
            options.sampleRate = parseNumber(arg, takeValue(), kMinSampleRate, kMaxSampleRate,
                                             "a whole number of Hz");
        else if (arg == "--block-size")
            options.blockSize =
                parseNumber(arg, takeValue(), 1, kMaxBlockSize, "a whole number of frames");
        else if (arg == "--tempo")
            options.tempoBpm = parseNumber(arg, takeValue(), kMinTempo, kMaxTempo, "a BPM value");
        else if (arg == "--tail")
            options.tailSeconds =
                parseNumber(arg, takeValue(), 0.0, kMaxTailSeconds, "a number of seconds");
        else if (arg == "--load-state")
            options.loadState = takeValue();
        else if (arg == "--save-state")
            options.saveState = takeValue();
        else if (arg == "--format")
        {
            const std::string format = takeValue();
            if (format == "float")
                options.format = SampleFormat::Float32;
            else if (format == "pcm24")
                options.format = SampleFormat::Pcm24;
            else
                throw RenderError("--format is 'float' or 'pcm24', not '" + format + "'");
        }
        else if (arg == "--set")
        {
            const std::string setting = takeValue();
            // The last '=' separates title from value, so a title may contain '=' but a value may
            // not. Neither side may be empty.
            const auto eq = setting.rfind('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == setting.size())
                throw RenderError("--set needs \"Title=value\", not '" + setting + "'");
            options.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
        }
        else if (arg.size() > 1 && arg[0] == '-')
            throw RenderError("unknown option '" + arg + "' (see --help)");
        else if (options.midiFile.empty())
            options.midiFile = arg;
        else
            throw RenderError("more than one MIDI file given: '" + options.midiFile + "' and '" +
                              arg + "'");
    }
    return options;
}

std::string usageText()
{
    // Limits and defaults are written out as text here; a change to the constants or to
    // RenderOptions has to be repeated by hand.
    return R"(Usage: korvane-render [options] [FILE.mid]

Loads the Korvane VST 3 plug-in as a host does and renders a Standard MIDI File (format 0
or 1), or a built-in demo phrase when no file is given, to a stereo WAV file.

Options:
  -o, --output FILE       WAV file to write (default demo.wav); an existing file is
                          replaced only once the render has succeeded; a render beyond
                          4 GiB is written as RF64 (WAV with 64-bit sizes); it must not be
                          a file the run reads (the MIDI file, the state it loads, the
                          plug-in) or the state file it saves
      --format F          float (32-bit float, default) or pcm24, which clips samples
                          beyond full scale and says how many
      --sample-rate HZ    sample rate, 8000 to 384000 (default 48000)
      --block-size N      frames per process call, 1 to 8192 (default 512)
      --tempo BPM         tempo of the demo phrase, and of a MIDI file until its first
                          tempo event (default 120)
      --tail SECONDS      time rendered after the last note-off, up to 600 (default 2)
      --set "Title=value" sets a parameter by its title, the value in the parameter's own
                          units or one of its list entries ("Filter Fc=60",
                          "Osc Waveform=SINE"); repeatable, applied in order
      --load-state FILE   restores a state saved with --save-state before rendering
      --save-state FILE   saves the plug-in's state after rendering, to a file the run
                          neither reads nor writes as its output
      --list-parameters   prints every parameter's title, value and range (after
                          --load-state), renders nothing
      --plugin PATH       the Korvane.vst3 bundle or the .so inside it (default: the bundle
                          of this build)
  -h, --help              prints this text

Parameters set with --set replace the demo phrase's own moves of the same parameter.
)";
}

} // namespace korvane::render
