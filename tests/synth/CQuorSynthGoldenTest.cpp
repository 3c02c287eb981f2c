// Golden output: scripted performances rendered through CQuorSynth::renderBlock and compared,
// sample for sample, with per-block checksums in tests/data/golden/<case>.txt. They guard
// engine changes that must leave the output bit-identical, such as skipping work whose inputs
// did not change. The cases: the default patch, the heavy benchmark patch, and random patches
// over every control with notes, bends, the mod wheel, tempo changes and control changes
// between blocks and inside them, in block sizes that vary from 1 to 2048 frames, and random
// patches in which FM2 and FM3 glide all the time or the pulse width is modulated while
// pitch settings change, LFOs that pitch modulation reads on and off, and oscillators
// clipped and filter models changed inside blocks.
//
// The references come from the engine as it is. After a change that is meant to alter the
// sound, and only then, rewrite them and commit the new files:
//     KORVANE_WRITE_GOLDEN=1 ctest --test-dir build/release -R Golden
#include "ScriptedRender.h"

#include "bench/BenchPatches.h"
#include "support/BlockChecksums.h"
#include "synth/CQuorSynth.h"
#include "synth/QuorSynthControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace Id = QuorControlId;
using Kind = ScriptedEvent::Kind;
using korvane::test::BlockChecksum;

constexpr uint64_t kRandomSeed = 20240611;
constexpr int kRandomCaseCount = 20;
constexpr int kGlidingCaseCount = 6;
constexpr int kLfoRejoinCaseCount = 4;
constexpr int kPulseModulatedCaseCount = 6;
constexpr int kClipMovingCaseCount = 6;
constexpr double kRandomSeconds = 1.2;
constexpr int kSampleRates[] = {44100, 48000, 96000};
constexpr uint32_t kBlockSizes[] = {1, 7, 64, 256, 333, 512, 1024, 2048};
constexpr int kBlockSchedule = 48; // sizes drawn per case, then repeated

bool writeRequested()
{
    const char* v = std::getenv("KORVANE_WRITE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// Draws from mt19937_64, whose output the standard fixes; its distributions differ between
// libraries, and the scripts must not.
class Draw
{
public:
    explicit Draw(uint64_t seed) : m_engine(seed) {}

    double unit() { return static_cast<double>(m_engine() >> 11) * 0x1p-53; } // [0, 1)
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int integer(int lo, int hi)
    {
        return lo + static_cast<int>(m_engine() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool chance(double p) { return unit() < p; }

private:
    std::mt19937_64 m_engine;
};

uint32_t position(int id)
{
    return findQuorControlById(id)->position;
}

// The events of a performance, placed in seconds and kept in frames.
class Script
{
public:
    explicit Script(int sampleRate) : m_sampleRate(sampleRate) {}

    void at(double seconds, Kind kind, uint32_t number, double value)
    {
        m_events.push_back({frameAt(seconds), kind, number, value});
    }
    void note(double start, double length, int pitch, int velocity)
    {
        at(start, Kind::NoteOn, static_cast<uint32_t>(pitch), velocity);
        at(start + length, Kind::NoteOff, static_cast<uint32_t>(pitch), 0);
    }
    uint64_t frameAt(double seconds) const
    {
        return static_cast<uint64_t>(std::llround(seconds * m_sampleRate));
    }
    // In time order; events of one frame keep the order they were written in (a note-off
    // before the note-on that follows it on the same frame).
    std::vector<ScriptedEvent> events() const
    {
        std::vector<ScriptedEvent> sorted = m_events;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ScriptedEvent& a, const ScriptedEvent& b)
                         { return a.frame < b.frame; });
        return sorted;
    }

private:
    int m_sampleRate;
    std::vector<ScriptedEvent> m_events;
};

// A riff on a sixteenth grid at 120 bpm: legato overlaps, a note off the grid, a note struck
// again on its own note-off frame, a long note bent up and back, mod wheel moves. The last
// note's release (2 s by default) then runs out, the voice stops, and a later note sounds
// after the silence. Lasts 4.3 s.
constexpr double kRiffSeconds = 4.3;
void riff(Script& s)
{
    constexpr double kSixteenth = 0.125;
    const struct
    {
        double step, length;
        int pitch, velocity;
    } notes[] = {
        {0.0, 0.8, 36, 120}, {1.0, 0.5, 48, 70}, {2.0, 0.8, 36, 100},  {3.0, 1.4, 43, 96},
        {4.0, 0.9, 46, 127}, {5.5, 0.4, 41, 64}, {6.0, 2.6, 39, 110},  {8.0, 1.2, 51, 90},
        {9.0, 0.6, 48, 100}, {9.6, 0.3, 48, 30}, {10.0, 1.0, 55, 115}, {11.0, 0.7, 36, 127},
    };
    for (const auto& n : notes)
        s.note(n.step * kSixteenth, n.length * kSixteenth, n.pitch, n.velocity);
    constexpr double kBends[] = {0.0, 0.2, 0.5, 0.8, 1.0, 0.6, 0.1, -0.4, -1.0, 0.0};
    for (int k = 0; k < static_cast<int>(std::size(kBends)); ++k)
        s.at((6.2 + 0.2 * k) * kSixteenth, Kind::PitchBend, 0, kBends[k]);
    for (int k = 0; k <= 5; ++k)
    {
        const int wheel = 127 * k / 5; // a controller sends whole steps
        s.at((1.5 + 2.0 * k) * kSixteenth, Kind::ModWheel, 0, wheel);
    }
    s.note(3.8, 0.3, 43, 100);
}

// The bank's load and save controls act on the bank file, not on the sound.
bool actsOnBankFile(uint32_t id)
{
    return id == Id::m_bank || id == Id::m_loadPR || id == Id::m_savePR;
}

std::vector<uint32_t> soundPositions()
{
    std::vector<uint32_t> positions;
    for (const QuorControlRow& row : quorControlRows())
        if (!actsOnBankFile(row.id))
            positions.push_back(row.position);
    return positions;
}

// A value anywhere in the control's range; half the continuous ones lean towards the minimum,
// where short envelope times and small amounts live.
double randomPlain(const QuorControlRow& row, Draw& draw)
{
    if (row.type == dataInt || row.type == dataUInt)
        return draw.integer(static_cast<int>(row.minValue), static_cast<int>(row.maxValue));
    double u = draw.unit();
    if (draw.chance(0.5))
        u = u * u * u;
    return row.minValue + (row.maxValue - row.minValue) * u;
}

double normalizedOf(const QuorControlRow& row, double plain)
{
    return (plain - row.minValue) / (row.maxValue - row.minValue);
}

// How a patch write reaches the control: plain, or normalized through or past the smoother.
enum class WritePath
{
    Plain,
    Normalized,
    Immediate,
};

struct PatchWrite
{
    uint32_t position;
    WritePath path;
    double value;
};

std::vector<PatchWrite> randomPatch(Draw& draw, int index)
{
    std::vector<PatchWrite> writes;
    for (uint32_t p : soundPositions())
    {
        const QuorControlRow& row = quorControlRows()[p];
        const double plain = randomPlain(row, draw);
        const auto path = static_cast<WritePath>(draw.integer(0, 2));
        writes.push_back({p, path, path == WritePath::Plain ? plain : normalizedOf(row, plain)});
    }
    // The delay both ways in every few cases: off, and on at wet 0.
    if (index % 4 == 0)
        writes.push_back({position(Id::m_delaymode), WritePath::Plain, 1.0});
    if (index % 4 == 1)
    {
        writes.push_back({position(Id::m_delaymode), WritePath::Plain, 0.0});
        writes.push_back({position(Id::m_wetlevel), WritePath::Plain, 0.0});
    }
    return writes;
}

void apply(CQuorSynth& synth, const std::vector<PatchWrite>& writes)
{
    for (const PatchWrite& w : writes)
        if (w.path == WritePath::Plain)
            synth.setPlain(w.position, static_cast<float>(w.value));
        else
            synth.setNormalized(w.position, w.path == WritePath::Immediate,
                                static_cast<float>(w.value));
}

// Random notes (rests, legato overlaps, a note-on on the previous note-off's frame), bends,
// wheel moves, tempo changes and control changes inside blocks and between them; the
// switches that change the signal path and the smoothed controls always among them. Then a
// short release lets the voice stop, and a later note sounds after the silence.
void randomPerformance(Script& s, Draw& draw, double seconds)
{
    const double playEnd = 0.7 * seconds;
    // Control changes stop well before the end, so none undoes the short release below.
    const double changesEnd = playEnd - 0.1;
    // Draws go into named values first: the order a call's arguments are evaluated in is
    // unspecified, and the script must not depend on the compiler.
    const auto randomNote = [&](double start, double length)
    {
        const int pitch = draw.integer(24, 100);
        const int velocity = draw.integer(1, 127);
        s.note(start, length, pitch, velocity);
    };
    const auto anywhere = [&](Kind kind, uint32_t number, double value)
    {
        const double when = draw.real(0.0, changesEnd);
        s.at(when, kind, number, value);
    };
    for (double t = draw.chance(0.3) ? 0.0 : draw.real(0.0, 0.05); t < playEnd;)
    {
        const double length = std::min(draw.real(0.005, 0.15), playEnd - t);
        randomNote(t, length);
        const double r = draw.unit();
        const double next = r < 0.3 ? draw.real(0.2, 0.9) * length
                                    : (r < 0.4 ? length : length + draw.real(0.0, 0.1));
        t += std::max(next, 0.002);
    }
    for (int k = 0; k < 10; ++k)
        anywhere(Kind::PitchBend, 0, draw.chance(0.3) ? draw.integer(-1, 1) : draw.real(-1.0, 1.0));
    for (int k = 0; k < 6; ++k)
        anywhere(Kind::ModWheel, 0, draw.integer(0, 127));
    for (int k = 0; k < 3; ++k)
        anywhere(Kind::Tempo, 0, draw.real(40.0, 240.0));

    const std::vector<uint32_t> positions = soundPositions();
    const auto anyPosition = [&] { return positions[draw.integer(0, int(positions.size()) - 1)]; };
    std::vector<uint32_t> automated = {position(Id::m_FM2),
                                       position(Id::m_FM3),
                                       position(Id::m_fFilterM1),
                                       position(Id::m_Moogtype),
                                       position(Id::m_SeriesParralell),
                                       position(Id::m_delaymode),
                                       position(Id::m_wetlevel),
                                       position(Id::m_dLFO1Rate),
                                       position(Id::m_dLFO2Rate),
                                       position(Id::m_uLFO1Waveform),
                                       position(Id::m_uLFO2Waveform)};
    for (int k = 0; k < 30; ++k)
        automated.push_back(anyPosition());
    for (uint32_t p : automated)
        anywhere(Kind::Automation, p, draw.unit());

    std::vector<uint32_t> changed = {position(Id::m_FM2),       position(Id::m_FM3),
                                     position(Id::m_fFilterM1), position(Id::m_SeriesParralell),
                                     position(Id::m_delaymode), position(Id::m_wetlevel)};
    for (int k = 0; k < 12; ++k)
        changed.push_back(anyPosition());
    for (uint32_t p : changed)
    {
        if (draw.chance(0.5))
            anywhere(Kind::Normalized, p, draw.unit());
        else
            anywhere(Kind::Plain, p, randomPlain(quorControlRows()[p], draw));
    }

    s.at(playEnd, Kind::Plain, position(Id::m_dReleaseTime_mSec), draw.real(1.0, 40.0));
    randomNote(playEnd + 0.01, 0.03);
    randomNote(0.88 * seconds, 0.08 * seconds);
}

// FM2 and FM3 kept gliding (nothing reads them, so the synth may skip the work their steps
// trigger) while the oscillator inputs that the voice writes as it renders keep changing: FM
// routing and ratios, pulse width and its modulation, pitch modulation, the octave.
void glidingPerformance(Script& s, Draw& draw, double seconds)
{
    randomPerformance(s, draw, seconds);
    const double changesEnd = 0.6 * seconds;
    // Random steps, summed in floating point: the sums are the golden renders' event times.
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (double t = 0.0; t < changesEnd; t += draw.real(0.005, 0.04))
    {
        const uint32_t p = position(draw.chance(0.5) ? Id::m_FM2 : Id::m_FM3);
        const double value = draw.unit();
        s.at(t, Kind::Automation, p, value);
    }
    const int moved[] = {Id::m_FM2RATIO,   Id::m_FM3RATIO,   Id::m_OSC2FMFLOW,
                         Id::m_OSC3FMFLOW, Id::m_PWMmamount, Id::m_PWMmodsc,
                         Id::m_PWM1,       Id::m_PITmodsc,   Id::m_Osc1Oct};
    for (int k = 0; k < 4; ++k)
        for (int id : moved)
        {
            const double when = draw.real(0.0, changesEnd);
            const double value = draw.unit();
            s.at(when, Kind::Automation, position(id), value);
        }
}

// Held notes restarted inside blocks while the pitch modulation switches between blocks
// from no source to either LFO and back: an LFO that nothing reads may be moved on later
// than it runs, and must still be where it would be when it is read again.
void lfoRejoinPerformance(Script& s, Draw& draw, double seconds)
{
    const double playEnd = 0.7 * seconds;
    for (double t = 0.0; t < playEnd;)
    {
        const double length = std::min(draw.real(0.15, 0.4), playEnd - t);
        const int pitch = draw.integer(36, 84);
        s.note(t, length, pitch, 100);
        t += length * draw.real(0.5, 1.0); // mostly legato: the restart lands mid-note
    }
    // Random steps, summed in floating point: the sums are the golden renders' event times.
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (double t = 0.0; t < playEnd; t += draw.real(0.01, 0.08))
    {
        const int source = draw.integer(0, 2); // none, LFO 1, LFO 2
        s.at(t, Kind::Plain, position(Id::m_PITmodsc), source);
    }
    // A short release, so the voice stops before the last note.
    s.at(playEnd - 0.1, Kind::Plain, position(Id::m_dReleaseTime_mSec), 5.0);
    const double last = 0.88 * seconds;
    s.note(last, 0.05 * seconds, 60, 100);
}

// Pulse width modulated all the time, so the oscillators are brought up to date every frame,
// while their pitch inputs change inside blocks: octave, semitones, cents, FM routing and
// ratios, bends, new notes.
void pulseModulatedPerformance(Script& s, Draw& draw, double seconds)
{
    randomPerformance(s, draw, seconds);
    const double changesEnd = 0.6 * seconds;
    const int moved[] = {Id::m_Osc1Oct,    Id::m_Osc1Oct,    Id::m_osc2sem,   Id::m_osc3sem,
                         Id::m_cents2,     Id::m_cents3,     Id::m_FM2RATIO,  Id::m_FM3RATIO,
                         Id::m_OSC2FMFLOW, Id::m_OSC3FMFLOW, Id::m_PITModsc2, Id::m_PITModsc3};
    for (int k = 0; k < 5; ++k)
        for (int id : moved)
        {
            const double when = draw.real(0.0, changesEnd);
            const double value = draw.unit();
            s.at(when, Kind::Automation, position(id), value);
        }
    // Random steps, summed in floating point: the sums are the golden renders' event times.
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (double t = 0.0; t < changesEnd; t += draw.real(0.01, 0.06))
    {
        const int source = draw.integer(1, 6); // never none
        s.at(t, Kind::Plain, position(Id::m_PWMmodsc), source);
    }
}

// Oscillators clipped and unclipped, FM routings, filter models, routings and the transistor
// ladder's responses changed inside blocks while notes play: the voice's per-frame sets of
// oscillators and the ladders' shortcuts must follow each change at its frame.
void clipMovingPerformance(Script& s, Draw& draw, double seconds)
{
    randomPerformance(s, draw, seconds);
    const double changesEnd = 0.8 * seconds;
    const int moved[] = {Id::m_distoM,     Id::m_OSC2FMFLOW, Id::m_OSC3FMFLOW,
                         Id::m_Moogtype,   Id::m_fFilterM1,  Id::m_SeriesParralell,
                         Id::m_OSC1Lmodsc, Id::m_FOLD2MODSC, Id::m_PITModsc3};
    for (int k = 0; k < 6; ++k)
        for (int id : moved)
            s.at(draw.real(0.0, changesEnd), Kind::Automation, position(id), draw.unit());
    // Dist 0 leaves an oscillator unclipped: in and out of clipping, not only between amounts.
    for (int id : {Id::m_mThreshold, Id::m_mThreshold2, Id::m_mThreshold3})
        for (int k = 0; k < 12; ++k)
            s.at(draw.real(0.0, changesEnd), Kind::Automation, position(id),
                 k % 2 == 0 ? 0.0 : draw.unit());
}

std::vector<uint32_t> blockSchedule(Draw& draw)
{
    std::vector<uint32_t> sizes;
    for (int k = 0; k < kBlockSchedule; ++k)
        sizes.push_back(kBlockSizes[draw.integer(0, int(std::size(kBlockSizes)) - 1)]);
    return sizes;
}

enum class Patch
{
    Default,
    Heavy,
    Random,
    Gliding,
    LfoRejoin,
    PulseModulated,
    ClipMoving,
};

struct GoldenCase
{
    std::string name;
    Patch patch;
    int index; // of a random case
};

void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.name;
}

// The scripted families: each case is named by its family's prefix and index, and plays the
// family's performance.
struct Family
{
    const char* prefix;
    Patch patch;
    int count;
    void (*perform)(Script&, Draw&, double);
    const char* description;
};

const Family kFamilies[] = {
    {"random", Patch::Random, kRandomCaseCount, &randomPerformance, "random patch and performance"},
    {"gliding", Patch::Gliding, kGlidingCaseCount, &glidingPerformance,
     "random patch, FM2 and FM3 gliding,"},
    {"pulsemodulated", Patch::PulseModulated, kPulseModulatedCaseCount, &pulseModulatedPerformance,
     "random patch, pulse width modulated,"},
    {"lforejoin", Patch::LfoRejoin, kLfoRejoinCaseCount, &lfoRejoinPerformance,
     "LFOs read and left unread by pitch modulation"},
    {"clipmoving", Patch::ClipMoving, kClipMovingCaseCount, &clipMovingPerformance,
     "random patch, clipping and filters moving,"},
};

// Null for the two fixed patches.
const Family* familyOf(Patch patch)
{
    const auto* f = std::find_if(std::begin(kFamilies), std::end(kFamilies),
                                 [&](const Family& each) { return each.patch == patch; });
    return f != std::end(kFamilies) ? f : nullptr;
}

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases = {{"default", Patch::Default, 0}, {"heavy", Patch::Heavy, 0}};
    for (const Family& f : kFamilies)
        for (int i = 0; i < f.count; ++i)
        {
            char index[12];
            std::snprintf(index, sizeof index, "%02d", i);
            cases.push_back({f.prefix + std::string(index), f.patch, i});
        }
    return cases;
}

struct GoldenScript
{
    ScriptedRenderSetup setup;
    std::vector<ScriptedEvent> events;
    std::string description;
};

GoldenScript scriptFor(const GoldenCase& c)
{
    GoldenScript g;
    const Family* family = familyOf(c.patch);
    Draw draw(kRandomSeed + static_cast<uint64_t>(c.patch) * 1000 + static_cast<uint64_t>(c.index));
    g.setup.blockSizes = blockSchedule(draw);
    switch (c.patch)
    {
    case Patch::Default:
    {
        // The default patch has the delay on at wet 0.
        g.setup.sampleRate = 44100;
        Script s(g.setup.sampleRate);
        riff(s);
        g.setup.frames = s.frameAt(kRiffSeconds);
        g.events = s.events();
        g.description = "the default patch playing a riff";
        break;
    }
    case Patch::Heavy:
    {
        g.setup.sampleRate = 48000;
        Script s(g.setup.sampleRate);
        riff(s);
        // Its LFOs follow the tempo.
        s.at(0.5, Kind::Tempo, 0, 90.0);
        s.at(1.0, Kind::Tempo, 0, 150.0);
        g.setup.patch = korvane::bench::heavyPatch;
        g.setup.frames = s.frameAt(kRiffSeconds);
        g.events = s.events();
        g.description = "the heavy benchmark patch playing a riff";
        break;
    }
    case Patch::LfoRejoin:
    {
        // LFOs at nearly full depth on oscillator 1's pitch, the rest of the default patch.
        g.setup.sampleRate = kSampleRates[c.index % std::size(kSampleRates)];
        Script s(g.setup.sampleRate);
        const int rate1 = draw.integer(0, 14); // note lengths at the script's tempo
        const int rate2 = draw.integer(0, 14);
        const int shape1 = draw.integer(0, 7);
        const int shape2 = draw.integer(0, 7);
        g.setup.patch = [=](CQuorSynth& synth)
        {
            synth.setPlain(position(Id::m_PITAmount1), 1.0f);
            synth.setPlain(position(Id::m_dLFO1Rate), static_cast<float>(rate1));
            synth.setPlain(position(Id::m_dLFO2Rate), static_cast<float>(rate2));
            synth.setPlain(position(Id::m_uLFO1Waveform), static_cast<float>(shape1));
            synth.setPlain(position(Id::m_uLFO2Waveform), static_cast<float>(shape2));
            synth.setPlain(position(Id::m_dLFO1Amplitude), 0.9f);
            synth.setPlain(position(Id::m_dLFO2Amplitude), 0.9f);
        };
        family->perform(s, draw, kRandomSeconds);
        g.setup.frames = s.frameAt(kRandomSeconds);
        g.events = s.events();
        break;
    }
    case Patch::Random:
    case Patch::Gliding:
    case Patch::PulseModulated:
    case Patch::ClipMoving:
    {
        g.setup.sampleRate = kSampleRates[c.index % std::size(kSampleRates)];
        Script s(g.setup.sampleRate);
        g.setup.tempoBpm = draw.real(60.0, 200.0);
        std::vector<PatchWrite> writes = randomPatch(draw, c.index);
        // Oscillator 1's pitch unmodulated: its octave then only moves with an update.
        if (c.patch == Patch::PulseModulated)
            writes.push_back({position(Id::m_PITAmount1), WritePath::Plain, 0.0});
        g.setup.patch = [writes](CQuorSynth& synth) { apply(synth, writes); };
        family->perform(s, draw, kRandomSeconds);
        g.setup.frames = s.frameAt(kRandomSeconds);
        g.events = s.events();
        break;
    }
    }
    if (family)
        g.description = std::string(family->description) + " " + std::to_string(c.index);
    g.description += " at " + std::to_string(g.setup.sampleRate) + " Hz";
    return g;
}

std::vector<BlockChecksum> checksums(const ScriptedRenderResult& render)
{
    std::vector<BlockChecksum> out;
    for (const RenderedBlock& b : render.blocks)
        out.push_back(b.checksum);
    return out;
}

// Empty when the render matches the reference block for block; otherwise where it first
// differs, so the fault can be found: the block, its frames and time, the channel, its peak.
std::string firstDifference(const std::vector<BlockChecksum>& reference,
                            const ScriptedRenderResult& render, int sampleRate)
{
    const std::size_t common = std::min(reference.size(), render.blocks.size());
    std::optional<std::size_t> first;
    std::size_t differing = 0;
    for (std::size_t k = 0; k < common; ++k)
        if (!(render.blocks[k].checksum == reference[k]))
        {
            ++differing;
            first = first.value_or(k);
        }
    if (!first && reference.size() == render.blocks.size())
        return {};
    std::ostringstream out;
    if (!first)
    {
        out << "the render has " << render.blocks.size() << " blocks, the reference "
            << reference.size();
        return out.str();
    }
    const RenderedBlock& b = render.blocks[*first];
    const BlockChecksum& r = reference[*first];
    const uint64_t last = b.firstFrame + b.checksum.frames - 1;
    out << "block " << *first << " of " << render.blocks.size() << " differs first: frames "
        << b.firstFrame << ".." << last << " (" << double(b.firstFrame) / sampleRate << " s to "
        << double(last + 1) / sampleRate << " s at " << sampleRate << " Hz)";
    if (r.frames != b.checksum.frames)
    {
        out << ", but the reference block has " << r.frames << " frames: the script changed";
        return out.str();
    }
    const bool left = b.checksum.left != r.left, right = b.checksum.right != r.right;
    out << ", in the "
        << (left && right ? "left and right channels"
            : left        ? "left channel"
                          : "right channel")
        << "; the rendered block peaks at " << b.peak;
    const std::vector<float> zeros(r.frames, 0.0f);
    const uint64_t silence = korvane::test::floatBitsHash(zeros.data(), zeros.size());
    out << (r.left == silence && r.right == silence ? ", the reference block is silent"
                                                    : ", the reference block is not silent");
    out << "; " << differing << " of " << common << " blocks differ";
    return out.str();
}

class CQuorSynthGoldenTest : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(CQuorSynthGoldenTest, OutputMatchesItsReferenceBitForBit)
{
    const GoldenCase& c = GetParam();
    const GoldenScript script = scriptFor(c);
    const ScriptedRenderResult render = renderScripted(script.setup, script.events);
    SCOPED_TRACE(c.name + ": " + script.description);

    // What the references are worth: a render that sounds, never NaN, and a voice that stops
    // and starts again.
    float peak = 0.0f;
    for (const RenderedBlock& b : render.blocks)
    {
        ASSERT_TRUE(b.finite) << "no number in the block from frame " << b.firstFrame;
        peak = std::max(peak, b.peak);
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_GE(render.voiceRestarts, 1) << "a note after the voice stopped";

    const std::string path = std::string(KORVANE_GOLDEN_DIR) + "/" + c.name + ".txt";
    if (writeRequested())
    {
        const std::string comment = "Golden render '" + c.name + "': " + script.description +
                                    ".\nOne line per block: frames, then FNV-1a 64 of the left "
                                    "and of the right channel's float bits.\nWritten by "
                                    "tests/synth/CQuorSynthGoldenTest.cpp with "
                                    "KORVANE_WRITE_GOLDEN=1.";
        const std::string error =
            korvane::test::writeBlockChecksums(path, comment, checksums(render));
        ASSERT_TRUE(error.empty()) << error;
        GTEST_SKIP() << "wrote " << path;
    }

    std::vector<BlockChecksum> reference;
    const std::string error = korvane::test::readBlockChecksums(path, reference);
    ASSERT_TRUE(error.empty()) << error << " (KORVANE_WRITE_GOLDEN=1 writes it)";
    const std::string difference = firstDifference(reference, render, script.setup.sampleRate);
    if (difference.empty())
        return;
    // Tell a changed engine from a render that does not repeat itself.
    const ScriptedRenderResult again = renderScripted(script.setup, script.events);
    const bool repeats = checksums(again) == checksums(render);
    ADD_FAILURE() << difference
                  << (repeats ? "; a second render gives the same output"
                              : "; a second render differs from the first: the output does "
                                "not repeat (noise seed, state read before it is written?)");
}

// The synth skips the frames before an event its list says is next; a list that cannot say
// must get the same output, asked every frame.
TEST_P(CQuorSynthGoldenTest, SameOutputFromAnEventListAskedEveryFrame)
{
    const GoldenCase& c = GetParam();
    GoldenScript script = scriptFor(c);
    script.setup.eventsTellNextFrame = false;
    const ScriptedRenderResult render = renderScripted(script.setup, script.events);
    std::vector<BlockChecksum> reference;
    const std::string path = std::string(KORVANE_GOLDEN_DIR) + "/" + c.name + ".txt";
    const std::string error = korvane::test::readBlockChecksums(path, reference);
    if (!error.empty())
        GTEST_SKIP() << error;
    EXPECT_EQ(firstDifference(reference, render, script.setup.sampleRate), "") << c.name;
}

std::string caseName(const ::testing::TestParamInfo<GoldenCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CQuorSynthGoldenTest, ::testing::ValuesIn(goldenCases()), caseName);

} // namespace
