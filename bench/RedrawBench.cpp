/*
 * Measures how long a frame full of controls takes to draw into an image surface, at scale 1 and
 * 2. The artwork is painted with cairo first, once per scale, and wrapped in bitmaps; Panel then
 * builds the frame and fills a grid with controls, cell by cell. The benchmark draws once untimed
 * and then times repeated full redraws of that unchanged panel. Panel holds the bitmaps next to
 * the frame that draws them, so it has to stay alive and in place for the whole run.
 */
#include "platform/vstgui/CAnimKnob.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CKickButton.h"
#include "platform/vstgui/CKnob.h"
#include "platform/vstgui/COnOffButton.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CSlider.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/CVuMeter.h"
#include "platform/vstgui/CXYPad.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

// A full redraw of a synth panel of 150 controls into a headless picture, as the editor does
// 20 times a second: film-strip and vector knobs, sliders, buttons, option menus, value
// displays, labels, two LED meters and an XY pad on a background picture.
namespace
{
using namespace VSTGUI;

// With the 10 rows that Panel uses this gives 150 cells, a panel of 960 by 600 points.
constexpr int kColumns = 15;
constexpr CCoord kCellWidth = 64.0;
constexpr CCoord kCellHeight = 60.0;
constexpr CCoord kKnobSize = 44.0;
// An odd count, so one frame, number 30, has the pointer exactly at mid-travel.
constexpr int kStripFrames = 61;

// Makes a picture pixelsPerPoint times the size in points, drawn by paint in points.
cairo_surface_t* paintedSurface(int width, int height, int pixelsPerPoint,
                                const std::function<void(cairo_t*)>& paint)
{
    // The caller owns the returned surface and must destroy it; the drawing context is destroyed
    // here, which also drops its hold on the surface.
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, width * pixelsPerPoint, height * pixelsPerPoint);
    cairo_t* cr = cairo_create(surface);
    // Lets paint use the same coordinates at either density: a 44-point knob covers 44 pixels at 1
    // and 88 at 2.
    cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
    paint(cr);
    cairo_destroy(cr);
    return surface;
}

// A bitmap with its 2x variant, both painted by paint.
CBitmap paintedBitmap(int width, int height, const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* image = paintedSurface(width, height, 1, paint);
    cairo_surface_t* image2x = paintedSurface(width, height, 2, paint);
    // The two destroys below drop this function's own references, so the bitmap has to hold its
    // own for the pictures to outlive the call.
    CBitmap bitmap(image, image2x);
    cairo_surface_destroy(image);
    cairo_surface_destroy(image2x);
    return bitmap;
}

// A knob's film strip: a shaded body, a value arc and a pointer per frame.
CBitmap knobStrip()
{
    // Frames are stacked downwards, so the strip is 44 points wide and 44 * 61 = 2684 high.
    const int size = static_cast<int>(kKnobSize);
    return paintedBitmap(
        size, size * kStripFrames,
        [size](cairo_t* cr)
        {
            const double centre = size / 2.0;
            // The margin keeps a frame out of its neighbours: centre is 22 and radius 18, the
            // value arc runs at 20 and is 3 wide, so it reaches 21.5 of the 22 available.
            const double radius = centre - 4.0;
            for (int frame = 0; frame < kStripFrames; ++frame)
            {
                const double top = frame * size;
                cairo_pattern_t* shade = cairo_pattern_create_radial(
                    centre - 6, top + centre - 6, 2, centre, top + centre, radius);
                cairo_pattern_add_color_stop_rgb(shade, 0, 0.55, 0.58, 0.64);
                cairo_pattern_add_color_stop_rgb(shade, 1, 0.16, 0.17, 0.2);
                cairo_arc(cr, centre, top + centre, radius, 0, 2 * std::numbers::pi);
                cairo_set_source(cr, shade);
                cairo_fill(cr);
                cairo_pattern_destroy(shade);
                // Cairo's angles grow clockwise on screen because y points down. The travel starts
                // at 135 degrees, lower left, and covers 270: frame 30 points straight up and
                // frame 60 ends lower right. Dividing by kStripFrames - 1 makes the last frame
                // reach the end.
                const double start = 0.75 * std::numbers::pi;
                const double angle = start + 1.5 * std::numbers::pi * frame / (kStripFrames - 1);
                cairo_set_line_width(cr, 3);
                cairo_set_source_rgb(cr, 0.95, 0.6, 0.2);
                // The fill above cleared the path, so no line joins the body to this arc. In frame
                // 0 both angles are equal and the arc has no length.
                cairo_arc(cr, centre, top + centre, radius + 2, start, angle);
                cairo_stroke(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_move_to(cr, centre, top + centre);
                cairo_line_to(cr, centre + radius * std::cos(angle),
                              top + centre + radius * std::sin(angle));
                cairo_stroke(cr);
            }
        });
}

// A dark gradient with the outlines of the panel's sections, as its artwork has.
void paintBackground(cairo_t* cr, int width, int height)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.2, 0.21, 0.25);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.08, 0.08, 0.1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgb(cr, 0.35, 0.37, 0.42);
    // One outline every four columns, 256 points apart: at a width of 960 they start at 0, 256,
    // 512 and 768.
    for (int x = 0; x < width; x += 4 * static_cast<int>(kCellWidth))
    {
        cairo_rectangle(cr, x + 2.5, 2.5, 4 * kCellWidth - 5, height - 5);
        cairo_stroke(cr);
    }
}

CBitmap panelBackground(int width, int height)
{
    return paintedBitmap(width, height,
                         [width, height](cairo_t* cr) { paintBackground(cr, width, height); });
}

// Labels wrap round these 12 names with a modulo; the text edits index them directly, which holds
// while there are no more than 12.
const char* const kNames[] = {"Cutoff",  "Resonance", "Drive",  "Attack", "Decay", "Sustain",
                              "Release", "Glide",     "Detune", "Mix",    "Rate",  "Depth"};

// The panel: 150 controls, one per grid cell, in the order below.
class Panel
{
public:
    Panel()
        : m_strip(knobStrip()),
          m_background(panelBackground(static_cast<int>(kColumns * kCellWidth),
                                       static_cast<int>(10 * kCellHeight)))
    {
        m_frame = std::make_unique<CFrame>(CRect(0, 0, kColumns * kCellWidth, 10 * kCellHeight));
        // The frame is given the address of the member, so a Panel must not be copied or moved
        // once built.
        m_frame->setBackground(&m_background);
        // The counts from here on add up to 150 and fill the ten rows exactly. One more control
        // would start an eleventh row, below the frame's edge, so the height has to change with
        // them.
        add(40, [this](const CRect& cell, int i) { return animKnob(cell, i); });
        add(16, [](const CRect& cell, int i) { return vectorKnob(cell, i); });
        add(12, [](const CRect& cell, int i) { return slider(cell, i); });
        add(6, [](const CRect& cell, int) { return new CKickButton(inset(cell, 12, 18)); });
        add(6, [](const CRect& cell, int i) { return onOffButton(cell, i); });
        add(8, [](const CRect& cell, int i) { return optionMenu(cell, i); });
        add(20, [](const CRect& cell, int i) { return paramDisplay(cell, i); });
        add(36, [](const CRect& cell, int i)
            { return new CTextLabel(inset(cell, 2, 20), kNames[i % std::size(kNames)]); });
        add(3, [](const CRect& cell, int i)
            { return new CTextEdit(inset(cell, 2, 18), nullptr, -1, kNames[i]); });
        add(2, [](const CRect& cell, int i) { return meter(cell, i); });
        add(1, [](const CRect& cell, int) { return xyPad(cell); });
    }

    CFrame& frame() { return *m_frame; }
    int controls() const { return m_count; }

private:
    // Works on a copy because the cell is const. The margins come off both sides: 12 and 18 turn a
    // 64 by 60 cell into 40 by 24.
    static CRect inset(const CRect& cell, CCoord dx, CCoord dy)
    {
        CRect rect(cell);
        return rect.inset(dx, dy);
    }

    // Two counters run here: i restarts for each kind of control and varies its look, while
    // m_count carries on across calls and picks the cell.
    void add(int count, const std::function<CView*(const CRect&, int)>& make)
    {
        for (int i = 0; i < count; ++i, ++m_count)
        {
            // Cells fill the grid row by row: the row is the whole number of full rows.
            const int column = m_count % kColumns;
            // The first vector knob, for instance, has m_count 40: column 10 of row 2, so its cell
            // starts at (640, 120).
            const int row = m_count / kColumns;
            const CPoint at(column * kCellWidth, row * kCellHeight);
            m_frame->addView(make(CRect(at, CPoint(kCellWidth, kCellHeight)), i));
        }
    }

    // Values spread over the range, so that every control does not draw the same.
    static float spread(int i) { return static_cast<float>((i * 37) % 100) / 100.0f; }

    // Not static like the other makers, since the knobs share m_strip. The frame count and frame
    // height passed must match what knobStrip painted.
    CView* animKnob(const CRect& cell, int i)
    {
        const CPoint at = cell.getTopLeft() + CPoint((kCellWidth - kKnobSize) / 2, 2);
        auto* knob = new CAnimKnob(CRect(at, CPoint(kKnobSize, kKnobSize)), nullptr, -1,
                                   kStripFrames, kKnobSize, m_strip);
        // Successive knobs get 0, 0.37, 0.74, 0.11 and so on; 37 and 100 share no factor, so the
        // values repeat only after 100 controls.
        knob->setValue(spread(i));
        return knob;
    }

    static CView* vectorKnob(const CRect& cell, int i)
    {
        // Centres the knob across the cell, (64 - 44) / 2 = 10 points in, and sets it 2 points
        // down.
        const CPoint at = cell.getTopLeft() + CPoint((kCellWidth - kKnobSize) / 2, 2);
        auto* knob = new CKnob(CRect(at, CPoint(kKnobSize, kKnobSize)));
        knob->setValue(spread(i));
        return knob;
    }

    static CView* slider(const CRect& cell, int i)
    {
        // Odd ones stand upright at 12 by 52 points, even ones lie flat at 56 by 16, so both
        // orientations are drawn.
        auto* slider = i % 2 ? new CSlider(inset(cell, 26, 4), nullptr, -1, kVertical)
                             : new CSlider(inset(cell, 4, 22), nullptr, -1, kHorizontal);
        slider->setValue(spread(i));
        return slider;
    }

    static CView* onOffButton(const CRect& cell, int i)
    {
        auto* button = new COnOffButton(inset(cell, 12, 18));
        button->setValue(i % 2 ? 1.0f : 0.0f);
        return button;
    }

    static CView* optionMenu(const CRect& cell, int i)
    {
        auto* menu = new COptionMenu(inset(cell, 2, 18));
        for (const char* entry : {"Saw", "Square", "Triangle", "Sine", "Noise"})
            menu->addEntry(entry);
        // The modulo has to match the number of entries above, so the index stays within 0 to 4.
        menu->setCurrent(i % 5);
        return menu;
    }

    static CView* paramDisplay(const CRect& cell, int i)
    {
        auto* display = new CParamDisplay(inset(cell, 2, 18));
        display->setValue(spread(i));
        if (i % 2)
            display->setStyle(kRoundRectStyle);
        // Gives the displays text of varying length: 0.37 becomes "7400 Hz" and 0 becomes "0 Hz",
        // the fraction being cut off.
        display->setValueToStringFunction(
            [](float value) { return std::to_string(static_cast<int>(value * 20000)) + " Hz"; });
        return display;
    }

    static CView* meter(const CRect& cell, int i)
    {
        auto* vu = new CVuMeter(inset(cell, 24, 2), 16, kVertical);
        vu->setValue(i ? 0.8f : 0.45f);
        return vu;
    }

    static CView* xyPad(const CRect& cell)
    {
        auto* pad = new CXYPad(inset(cell, 4, 4));
        // A control has a single float value, so both coordinates are packed into one.
        pad->setValue(CXYPad::calculateValue(0.3f, 0.6f));
        return pad;
    }

    // Both bitmaps are declared before the frame on purpose: members are destroyed in reverse
    // order, so the frame goes first and never outlives its background.
    CBitmap m_strip;
    CBitmap m_background;
    std::unique_ptr<CFrame> m_frame;
    int m_count = 0;
};

// The range argument is the scale factor.
void BM_CFrame_DrawAll_150Controls(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    Panel panel;
    CFrame& frame = panel.frame();
    CImageSurface surface(frame.getWidth(), frame.getHeight(), scale);
    // The first redraw loads the fonts; the editor's steady state is what counts.
    frame.drawAll(surface.context());
    for ([[maybe_unused]] auto _ : state)
    {
        // Nothing changes between iterations, so this is the cost of drawing all the controls
        // again, not of a partial update.
        frame.drawAll(surface.context());
        benchmark::DoNotOptimize(surface.surface());
    }
    // Reported so that a change to the panel's counts shows up against the 150 in the benchmark's
    // name.
    state.counters["controls"] = panel.controls();
}
// Milliseconds compare directly with the editor's budget: 20 redraws a second leave 50 ms for
// each.
BENCHMARK(BM_CFrame_DrawAll_150Controls)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
