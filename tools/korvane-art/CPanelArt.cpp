/*
 * Paints the panel background from the boxes of a CPanelLayout and, separately, the well of the
 * vector pad. paint fills the whole panel, then takes the layout's items in their order and calls
 * the painter for each kind, so a later item is drawn over the earlier ones it overlaps. Item
 * positions are already absolute, so no painter moves the origin. The layout is held by reference
 * and must outlive this object.
 */
#include "CPanelArt.h"

#include "ArtDrawing.h"

#include <cmath>

namespace korvane::art
{

namespace
{
constexpr double kSectionRadius = 6.0;
constexpr double kGroupRadius = 4.0;
constexpr double kWellRadius = 3.0;
// Heading baselines sit this far below the top of their box.
constexpr double kSectionHeadingY = 13.0;
constexpr double kGroupHeadingY = 10.0;
} // namespace

void CPanelArt::paint(cairo_t* cr) const
{
    cairo_rectangle(cr, 0, 0, m_layout.width(), m_layout.height());
    fillVertical(cr, 0, m_layout.height(), palette::kPanelTop, palette::kPanelBottom);
    for (const CPanelLayout::Item& item : m_layout.items())
    {
        switch (item.kind)
        {
        case CPanelLayout::Kind::Header:
            paintHeader(cr, item);
            break;
        case CPanelLayout::Kind::Section:
            paintSection(cr, item);
            break;
        case CPanelLayout::Kind::Group:
            paintGroup(cr, item);
            break;
        case CPanelLayout::Kind::Well:
            paintWell(cr, item.x, item.y, item.width, item.height);
            break;
        }
    }
}

void CPanelArt::paintHeader(cairo_t* cr, const CPanelLayout::Item& item) const
{
    cairo_rectangle(cr, item.x, item.y, item.width, item.height);
    setColour(cr, palette::kHeader);
    cairo_fill(cr);
    // The rule takes up the header's last point, inside its box.
    cairo_rectangle(cr, item.x, item.y + item.height - 1.0, item.width, 1.0);
    setColour(cr, palette::kRule);
    cairo_fill(cr);
    const double middle = item.y + item.height / 2.0;
    // The result is used as the logo's width. The logo starts 16 points in and the second text at
    // 30 plus that width, which leaves a gap of 14.
    const double logo = drawText(cr, item.title, item.x + 16.0, middle, Align::Left,
                                 {20.0, true, 5.0, palette::kAccent});
    drawText(cr, "MONOPHONIC SYNTHESIZER", item.x + 30.0 + logo, middle + 1.0, Align::Left,
             {9.0, true, 2.5, palette::kMuted});
}

void CPanelArt::paintSection(cairo_t* cr, const CPanelLayout::Item& item) const
{
    // The shadow lies one point right and two down, and comes first so that the box hides all but
    // its right and lower rim.
    roundedRect(cr, item.x + 1.0, item.y + 2.0, item.width, item.height, kSectionRadius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    roundedRect(cr, item.x + 0.5, item.y + 0.5, item.width - 1.0, item.height - 1.0,
                kSectionRadius);
    fillVertical(cr, item.y, item.height, palette::kSectionTop, palette::kSectionBottom);
    roundedRect(cr, item.x + 0.5, item.y + 0.5, item.width - 1.0, item.height - 1.0,
                kSectionRadius);
    setColour(cr, palette::kSectionEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The edge stroke covers the first point of the box and this line the second; it stops short
    // of both rounded corners.
    cairo_move_to(cr, item.x + kSectionRadius, item.y + 1.5);
    cairo_line_to(cr, item.x + item.width - kSectionRadius, item.y + 1.5);
    setColour(cr, palette::kSectionHighlight);
    cairo_stroke(cr);

    const double headingY = item.y + kSectionHeadingY;
    const double width = drawText(cr, item.title, item.x + 12.0, headingY, Align::Left,
                                  {10.5, true, 2.0, palette::kHeading});
    // The rule fills the heading's row from 8 points after the text to 12 before the right edge.
    // In a section 200 wide at x 0, a heading of 60 gives a rule from 80 to 188. A heading that
    // leaves no room gets none, as a negative width would draw backwards over the text.
    const double ruleX = item.x + 12.0 + width + 8.0;
    if (ruleX < item.x + item.width - 12.0)
    {
        // Rounding to a whole point makes the rule fill one row of pixels instead of blurring over
        // two.
        cairo_rectangle(cr, ruleX, std::round(headingY), item.x + item.width - 12.0 - ruleX, 1.0);
        setColour(cr, palette::kRule);
        cairo_fill(cr);
    }
}

void CPanelArt::paintGroup(cairo_t* cr, const CPanelLayout::Item& item) const
{
    roundedRect(cr, item.x + 0.5, item.y + 0.5, item.width - 1.0, item.height - 1.0, kGroupRadius);
    setColour(cr, palette::kGroupFill);
    cairo_fill_preserve(cr);
    setColour(cr, palette::kGroupEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (!item.title.empty())
        drawText(cr, item.title, item.x + 8.0, item.y + kGroupHeadingY, Align::Left,
                 {8.5, true, 1.5, palette::kSubHeading});
}

void CPanelArt::paintWell(cairo_t* cr, double x, double y, double w, double h)
{
    roundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, kWellRadius);
    setColour(cr, palette::kWell);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.9);
    cairo_stroke(cr);
    // A lit lower edge makes the well look sunk into the panel.
    cairo_move_to(cr, x + kWellRadius, y + h + 0.5);
    // This line lies in the point just below the box, so a caller must leave room for it.
    cairo_line_to(cr, x + w - kWellRadius, y + h + 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    cairo_stroke(cr);
}

void CPanelArt::paintPad(cairo_t* cr, int sizePoints)
{
    const double s = sizePoints;
    // The well is one point shorter than the pad so that its lit lower edge still fits: at 200
    // points the line fills the last row, 199 to 200.
    paintWell(cr, 0, 0, s, s - 1.0);
    cairo_set_line_width(cr, 1.0);
    constexpr int kGrid = 8;
    for (int i = 1; i < kGrid; ++i)
    {
        // The half point centres each line on a pixel column or row; at 200 points the first lies
        // at 25.5.
        const double p = std::round(s * i / kGrid) + 0.5;
        cairo_move_to(cr, p, 2.0);
        cairo_line_to(cr, p, s - 3.0);
        cairo_move_to(cr, 2.0, p);
        cairo_line_to(cr, s - 2.0, p);
    }
    // The whole grid is one path with one stroke, so the translucent lines do not get brighter
    // where they cross.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.04);
    cairo_stroke(cr);
    for (int ring = 1; ring <= 3; ++ring)
    {
        // At 200 points the rings have radii of 25, 50 and 75.
        cairo_arc(cr, s / 2.0, s / 2.0, s * ring / 8.0, 0, 2 * M_PI);
        const Rgba& a = palette::kAccent;
        cairo_set_source_rgba(cr, a.r, a.g, a.b, 0.10);
        cairo_stroke(cr);
    }
}

} // namespace korvane::art
