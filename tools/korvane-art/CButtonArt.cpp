/*
 * Draws a button as two equal frames, one below the other, from cairo vector shapes measured in
 * points. paint shifts the origin to each frame in turn and hands it either to paintLed, for a
 * lamp that fills the frame, or to paintFace, which draws the button face and then adds an LED
 * with text, a text alone or an arrow. The painters change no member and share only the cairo
 * context, so each frame's clip and shift are saved before it and restored after it.
 */
#include "CButtonArt.h"

#include "ArtDrawing.h"

#include <cmath>
#include <stdexcept>

namespace korvane::art
{

namespace
{
constexpr double kRadius = 3.5;
constexpr double kLedRadius = 3.5;
} // namespace

CButtonArt::CButtonArt(Style style, int widthPoints, int heightPoints, std::string text, Face face)
    : m_style(style), m_width(widthPoints), m_height(heightPoints), m_text(std::move(text)),
      m_face(face)
{
    // The drawing takes fixed insets off both sides: a lamp's radius is half the shorter side less
    // 1.5, so 8 points still leave 2.5.
    if (m_width < 8 || m_height < 8)
        throw std::runtime_error("a button needs 8 points a side");
}

void CButtonArt::paint(cairo_t* cr) const
{
    for (int frame = 0; frame < 2; ++frame)
    {
        cairo_save(cr);
        // The clip keeps one frame's glow and strokes out of the other. With a height of 24, frame
        // 1 covers y 24 to 48.
        cairo_rectangle(cr, 0, frame * m_height, m_width, m_height);
        cairo_clip(cr);
        cairo_translate(cr, 0, frame * m_height);
        if (m_style == Style::Led)
            paintLed(cr, m_width / 2.0, m_height / 2.0, std::min(m_width, m_height) / 2.0 - 1.5,
                     frame == 1);
        else
            paintFace(cr, frame == 1);
        cairo_restore(cr);
    }
}

void CButtonArt::paintFace(cairo_t* cr, bool active) const
{
    // A kick button sinks while pressed; a toggle keeps its face and lights its LED.
    const bool sunk = m_style == Style::Kick && active;
    // Half a point of inset puts the one-point edge on whole pixels; on the boundary itself the
    // clip would cut off its outer half.
    roundedRect(cr, 0.5, 0.5, m_width - 1.0, m_height - 1.0, kRadius);
    fillVertical(cr, 0, m_height, sunk ? palette::kButtonPressedTop : palette::kButtonTop,
                 sunk ? palette::kButtonPressedBottom : palette::kButtonBottom);
    roundedRect(cr, 0.5, 0.5, m_width - 1.0, m_height - 1.0, kRadius);
    setColour(cr, palette::kKnobRim);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (!sunk)
    {
        cairo_move_to(cr, kRadius + 1.0, 1.5);
        cairo_line_to(cr, m_width - kRadius - 1.0, 1.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
        cairo_stroke(cr);
    }

    TextStyle text{9.0, true, 0.8, active ? palette::kAccent : palette::kButtonText};
    if (m_style == Style::Toggle)
    {
        // The LED's centre lies at 4 + 3.5 + 2 = 9.5. The text is centred in what remains to its
        // right: on a button 84 wide, between 13 and 84, at 48.5.
        const double ledX = 4.0 + kLedRadius + 2.0;
        paintLed(cr, ledX, m_height / 2.0, kLedRadius, active);
        text.colour = active ? palette::kButtonText : palette::kMuted;
        drawText(cr, m_text, (ledX + kLedRadius + m_width) / 2.0, m_height / 2.0, Align::Centre,
                 text);
    }
    else if (m_face == Face::Text)
        drawText(cr, m_text, m_width / 2.0, m_height / 2.0 + (sunk ? 0.5 : 0.0), Align::Centre,
                 text);
    else
        paintArrow(cr, active);
}

void CButtonArt::paintArrow(cairo_t* cr, bool active) const
{
    const double cx = m_width / 2.0, cy = m_height / 2.0 + (active ? 0.5 : 0.0);
    const double half = std::min(m_width, m_height) * 0.2;
    // The sign flips the triangle, as y grows downwards. An up arrow on a 24-point square has half
    // = 4.8, its base at y 14.64 and its tip at 8.4.
    const double tip = m_face == Face::ArrowUp ? -1.0 : 1.0;
    cairo_move_to(cr, cx - half, cy - tip * half * 0.55);
    cairo_line_to(cr, cx + half, cy - tip * half * 0.55);
    cairo_line_to(cr, cx, cy + tip * half * 0.75);
    cairo_close_path(cr);
    setColour(cr, active ? palette::kAccent : palette::kButtonText);
    cairo_fill(cr);
}

void CButtonArt::paintLed(cairo_t* cr, double cx, double cy, double radius, bool lit) const
{
    if (lit)
    {
        // Drawn before the lamp, which then covers the middle of the glow. On a 14-point Led
        // button the lamp's radius is 5.5 and the glow's 11, so the frame's clip trims it.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius * 2.0);
        const Rgba& a = palette::kAccent;
        cairo_pattern_add_color_stop_rgba(glow, 0.0, a.r, a.g, a.b, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1.0, a.r, a.g, a.b, 0.0);
        cairo_arc(cr, cx, cy, radius * 2.0, 0, 2 * M_PI);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    setColour(cr, lit ? palette::kAccent : palette::kLedOff);
    cairo_fill_preserve(cr);
    setColour(cr, palette::kKnobRim);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_arc(cr, cx - radius * 0.3, cy - radius * 0.35, radius * 0.35, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.55 : 0.12);
    cairo_fill(cr);
}

} // namespace korvane::art
