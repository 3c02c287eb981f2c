#pragma once

#include <cairo.h>

#include <string>

namespace korvane::art
{

// A two-frame button strip, frame 0 above frame 1, as the toolkit's buttons show them:
// - Kick: released, then pressed, with a text or an arrow on its face;
// - Toggle: off, then on, with an LED beside its text;
// - Led: a round lamp, dark then lit.
class CButtonArt
{
public:
    enum class Style
    {
        Kick,
        Toggle,
        Led,
    };
    enum class Face
    {
        Text,
        ArrowUp,
        ArrowDown,
    };

    CButtonArt(Style style, int widthPoints, int heightPoints, std::string text = {},
               Face face = Face::Text);

    int width() const { return m_width; }
    int height() const { return m_height * 2; }
    void paint(cairo_t* cr) const;

private:
    void paintFace(cairo_t* cr, bool active) const;
    void paintLed(cairo_t* cr, double cx, double cy, double radius, bool lit) const;
    void paintArrow(cairo_t* cr, bool active) const;

    Style m_style;
    int m_width;
    int m_height;
    std::string m_text;
    Face m_face;
};

} // namespace korvane::art
