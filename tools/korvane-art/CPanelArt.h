#pragma once

#include "CPanelLayout.h"

#include <cairo.h>

namespace korvane::art
{

// The editor's background: a dark panel with the header bar, section boxes, group boxes and
// display wells of the layout, their headings drawn in.
class CPanelArt
{
public:
    explicit CPanelArt(const CPanelLayout& layout) : m_layout(layout) {}

    void paint(cairo_t* cr) const;

    // The vector pad's well: a square with a fine grid and rings the joystick moves over.
    static void paintPad(cairo_t* cr, int sizePoints);

private:
    void paintHeader(cairo_t* cr, const CPanelLayout::Item& item) const;
    void paintSection(cairo_t* cr, const CPanelLayout::Item& item) const;
    void paintGroup(cairo_t* cr, const CPanelLayout::Item& item) const;
    static void paintWell(cairo_t* cr, double x, double y, double w, double h);

    const CPanelLayout& m_layout;
};

} // namespace korvane::art
