/*
 * Draws a knob strip by turning each frame number into a value from 0 to 1 and that value into an
 * angle. paint clips and shifts to one square frame at a time and calls paintFrame, which lays
 * down the track, the lit arc, the shadow, the body and the pointer. Later layers cover earlier
 * ones, so their order matters. Angles stay in degrees until radians converts them for cairo.
 */
#include "CKnobArt.h"

#include "ArtDrawing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace korvane::art
{

namespace
{
// Angles start at the positive x axis and run clockwise, as y grows downwards: 135 is down-left,
// 270 straight up, and 135 + 270 = 405 equals 45, down-right.
constexpr double kStartDegrees = 135.0;
constexpr double kSweepDegrees = 270.0;
constexpr double kTopDegrees = 270.0;

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}
} // namespace

CKnobArt::CKnobArt(int sizePoints, int frames, bool bipolar)
    : m_size(sizePoints), m_frames(frames), m_bipolar(bipolar)
{
    // paint divides by m_frames - 1, so a single frame would divide by zero.
    if (m_size < 16 || m_frames < 2)
        throw std::runtime_error("a knob needs 16 points and two frames");
}

void CKnobArt::paint(cairo_t* cr) const
{
    for (int k = 0; k < m_frames; ++k)
    {
        cairo_save(cr);
        cairo_rectangle(cr, 0, k * m_size, m_size, m_size);
        cairo_clip(cr);
        cairo_translate(cr, 0, k * m_size);
        // Dividing by one less than the count lets the last frame reach 1: of 101 frames, k = 50
        // gives 0.5 and k = 100 gives 1.
        paintFrame(cr, static_cast<double>(k) / (m_frames - 1));
        cairo_restore(cr);
    }
}

void CKnobArt::paintFrame(cairo_t* cr, double value) const
{
    const double centre = m_size / 2.0;
    // The arc is thinner on small knobs so the body keeps its size.
    const double arcWidth = m_size >= 32 ? 3.0 : 2.5;
    // Half the line width and a further half point keep the stroke inside the frame. A 40-point
    // knob gets an arc radius of 18 and a body radius of 13.5.
    const double arcRadius = centre - arcWidth / 2.0 - 0.5;
    const double bodyRadius = arcRadius - arcWidth / 2.0 - (m_size >= 32 ? 3.0 : 2.0);
    const double angle = kStartDegrees + kSweepDegrees * value;

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, arcWidth);
    setColour(cr, palette::kKnobTrack);
    cairo_arc(cr, centre, centre, arcRadius, radians(kStartDegrees),
              radians(kStartDegrees + kSweepDegrees));
    cairo_stroke(cr);

    const double from = m_bipolar ? kTopDegrees : kStartDegrees;
    setColour(cr, palette::kAccent);
    // A one-sided knob at its minimum lights nothing.
    if (std::abs(angle - from) > 0.01)
    {
        // cairo_arc runs towards growing angles and adds full turns to an end below its start, so
        // the ends are sorted. A bipolar value of 0.25 gives 202.5 degrees and lights 202.5 to
        // 270; unsorted, it would light the long way round.
        cairo_arc(cr, centre, centre, arcRadius, radians(std::min(from, angle)),
                  radians(std::max(from, angle)));
        cairo_stroke(cr);
    }
    else if (m_bipolar)
    {
        // The neutral middle still shows where the arc starts.
        cairo_arc(cr, centre, centre, arcRadius, radians(from - 2.0), radians(from + 2.0));
        cairo_stroke(cr);
    }

    // Shadow, then the body lit from the top left.
    cairo_arc(cr, centre, centre + 1.0, bodyRadius + 0.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_pattern_t* body =
        cairo_pattern_create_radial(centre - bodyRadius * 0.45, centre - bodyRadius * 0.55,
                                    bodyRadius * 0.1, centre, centre, bodyRadius * 1.1);
    const Rgba& light = palette::kKnobBodyLight;
    const Rgba& dark = palette::kKnobBodyDark;
    cairo_pattern_add_color_stop_rgb(body, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(body, 1.0, dark.r, dark.g, dark.b);
    cairo_arc(cr, centre, centre, bodyRadius, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this gives up only the one made here.
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, palette::kKnobRim);
    cairo_stroke(cr);
    cairo_arc(cr, centre, centre, bodyRadius - 1.0, radians(200), radians(340));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_stroke(cr);

    const double c = std::cos(radians(angle)), s = std::sin(radians(angle));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, m_size >= 32 ? 2.2 : 1.8);
    setColour(cr, palette::kKnobPointer);
    cairo_move_to(cr, centre + c * bodyRadius * 0.3, centre + s * bodyRadius * 0.3);
    cairo_line_to(cr, centre + c * (bodyRadius - 2.0), centre + s * (bodyRadius - 2.0));
    cairo_stroke(cr);
}

} // namespace korvane::art
