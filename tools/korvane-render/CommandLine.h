#pragma once

#include "tools/korvane-render/CWavWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace korvane::render
{

struct RenderOptions
{
    std::string midiFile; // empty: the built-in demo phrase
    std::string output = "demo.wav";
    std::string plugin; // the bundle or its .so; empty: the bundle of this build
    int sampleRate = 48000;
    int blockSize = 512;
    double tempoBpm = 120.0;
    double tailSeconds = 2.0;
    std::string loadState;
    std::string saveState;
    std::vector<std::pair<std::string, std::string>> settings; // title, value, in order given
    SampleFormat format = SampleFormat::Float32;
    bool listParameters = false;
    bool help = false;
};

// Limits of the options; values outside them are refused with a message naming the range.
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 384000;
inline constexpr int kMaxBlockSize = 8192;
inline constexpr double kMinTempo = 10.0;
inline constexpr double kMaxTempo = 999.0;
inline constexpr double kMaxTailSeconds = 600.0;

// Parses the arguments after the program name; throws RenderError on a bad one.
RenderOptions parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

} // namespace korvane::render
