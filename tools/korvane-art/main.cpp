// korvane-art: draws every image the editor's UI description names, at one and two pixels per
// point, so the bundle carries no hand-made binaries and stays crisp on dense screens.

#include "CArtImage.h"
#include "CButtonArt.h"
#include "CKnobArt.h"
#include "CMeterArt.h"
#include "CPanelArt.h"
#include "CPanelLayout.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace korvane::art;

constexpr const char* kUsage = R"(Usage: korvane-art --uidesc FILE --output FOLDER

Draws the images of the Korvane editor into FOLDER, each as NAME.png and NAME@2x.png (twice the
pixels). The panel background takes its size, section boxes and headings from the template
"Editor" of the UI description FILE.
)";

// Frames of a knob strip: one per percent, so the pointer never visibly jumps.
constexpr int kKnobFrames = 101;
constexpr int kKnobSize = 40;
constexpr int kSmallKnobSize = 28;
constexpr int kPadSize = 200;
// The output meters: 30 LEDs of 2 dB (the description's "sub-pixmaps" says the same).
constexpr int kMeterWidth = 240;
constexpr int kMeterHeight = 8;
constexpr int kMeterLeds = 30;

// Turns any class with width, height and paint into an image. The lambda keeps its own copy of
// art, because the callers pass temporaries and the painter runs only later, when the image is
// written.
template <typename Art>
CArtImage image(const std::string& name, const Art& art)
{
    return CArtImage(name, art.width(), art.height(), [art](cairo_t* cr) { art.paint(cr); });
}

// The panel's painter refers to layout instead of copying it, so layout must stay alive until the
// returned images have been written.
std::vector<CArtImage> allImages(const CPanelLayout& layout)
{
    using Style = CButtonArt::Style;
    using Face = CButtonArt::Face;
    std::vector<CArtImage> images;
    images.emplace_back("panel", layout.width(), layout.height(),
                        [&layout](cairo_t* cr) { CPanelArt(layout).paint(cr); });
    images.emplace_back("vector_pad", kPadSize, kPadSize,
                        [](cairo_t* cr) { CPanelArt::paintPad(cr, kPadSize); });
    // A strip is as tall as all its frames together: 101 frames of 40 points make 4040 points, and
    // those of the small knob 2828.
    images.push_back(image("knob", CKnobArt(kKnobSize, kKnobFrames, false)));
    images.push_back(image("knob_bipolar", CKnobArt(kKnobSize, kKnobFrames, true)));
    images.push_back(image("knob_small", CKnobArt(kSmallKnobSize, kKnobFrames, false)));
    images.push_back(image("btn_load", CButtonArt(Style::Kick, 64, 24, "LOAD")));
    images.push_back(image("btn_save", CButtonArt(Style::Kick, 64, 24, "SAVE")));
    images.push_back(image("btn_up", CButtonArt(Style::Kick, 24, 24, {}, Face::ArrowUp)));
    images.push_back(image("btn_down", CButtonArt(Style::Kick, 24, 24, {}, Face::ArrowDown)));
    images.push_back(image("toggle_chord", CButtonArt(Style::Toggle, 84, 22, "CHORD")));
    images.push_back(image("toggle_bypass", CButtonArt(Style::Toggle, 84, 22, "BYPASS")));
    images.push_back(image("led", CButtonArt(Style::Led, 14, 14)));
    // Both pictures share their size and LED count, so each lit LED lies exactly where its dark
    // twin does.
    images.push_back(image("meter_on", CMeterArt(kMeterWidth, kMeterHeight, kMeterLeds, true)));
    images.push_back(image("meter_off", CMeterArt(kMeterWidth, kMeterHeight, kMeterLeds, false)));
    return images;
}

int run(const std::string& uidesc, const std::string& folder)
{
    // Fontconfig starts here, before pango's first font map would start it on a thread of its
    // own: the thread checker cannot see pango wait for that thread.
    FcInit();
    const CPanelLayout layout(uidesc);
    std::filesystem::create_directories(folder);
    for (const CArtImage& art : allImages(layout))
        art.write(folder);
    return 0;
}
} // namespace

// Exits with 0 after drawing or showing the help, 1 when the work fails and 2 when the arguments
// are wrong.
int main(int argc, char** argv)
{
    std::string uidesc, folder;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option in last place has no value to take, so it falls through to the
        // unknown-argument message. When an option is repeated, the last value counts.
        if ((arg == "--uidesc" || arg == "--output") && i + 1 < argc)
            (arg == "--uidesc" ? uidesc : folder) = argv[++i];
        else if (arg == "-h" || arg == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else
        {
            std::fprintf(stderr, "korvane-art: unknown argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // Catches an option that was left out as well as one given an empty value.
    if (uidesc.empty() || folder.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try
    {
        return run(uidesc, folder);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "korvane-art: %s\n", e.what());
        return 1;
    }
}
