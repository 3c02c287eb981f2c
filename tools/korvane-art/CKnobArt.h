#pragma once

#include <cairo.h>

namespace korvane::art
{

// A knob's film strip: frames stacked top to bottom, frame k showing the value k / (n - 1)
// as a pointer and a lit arc over a 270-degree track (minimum down-left, maximum
// down-right, the angles the view toolkit's knobs turn through). A bipolar knob lights its
// arc from the top, for controls whose middle is their neutral value.
class CKnobArt
{
public:
    CKnobArt(int sizePoints, int frames, bool bipolar);

    int width() const { return m_size; }
    int height() const { return m_size * m_frames; }
    void paint(cairo_t* cr) const;

private:
    void paintFrame(cairo_t* cr, double value) const;

    int m_size;
    int m_frames;
    bool m_bipolar;
};

} // namespace korvane::art
