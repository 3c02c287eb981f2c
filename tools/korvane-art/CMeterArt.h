#pragma once

#include <cairo.h>

namespace korvane::art
{

// A horizontal LED bar for the output meters, all lit or all dark (the meter shows the lit
// picture up to its level and the dark one after it). The LEDs run from -60 dB to 0 dB: green,
// amber from -12 dB, red from -3 dB.
class CMeterArt
{
public:
    CMeterArt(int widthPoints, int heightPoints, int leds, bool lit);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void paint(cairo_t* cr) const;

private:
    int m_width;
    int m_height;
    int m_leds;
    bool m_lit;
};

} // namespace korvane::art
