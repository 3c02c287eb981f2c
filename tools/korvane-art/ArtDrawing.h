#pragma once

// Drawing helpers the images share: text through pango, rounded rectangles and gradients.

#include "ArtPalette.h"

#include <cairo.h>

#include <string>

namespace korvane::art
{

enum class Align
{
    Left,
    Centre,
    Right,
};

struct TextStyle
{
    double size = 10.0; // points
    bool bold = false;
    double letterSpacing = 0.0; // points between characters
    Rgba colour = palette::kSubHeading;
};

// Draws text with its vertical middle at y; answers its width in points.
double drawText(cairo_t* cr, const std::string& text, double x, double y, Align align,
                const TextStyle& style);

void setColour(cairo_t* cr, const Rgba& colour);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Fills the current path with a vertical gradient from top to bottom over y..y+h.
void fillVertical(cairo_t* cr, double y, double h, const Rgba& top, const Rgba& bottom);

} // namespace korvane::art
