/*
 * Draws a row of equally wide rounded LEDs over a filled background, taking each colour from the
 * level at the LED's right edge and dimming it for the dark bar.
 */
#include "CMeterArt.h"

#include "ArtDrawing.h"

namespace korvane::art
{
namespace
{
constexpr double kGap = 1.5; // points between two LEDs
constexpr double kAmberFrom = -12.0;
constexpr double kRedFrom = -3.0;
constexpr double kFloorDb = -60.0;

// Both thresholds belong to the upper colour. A dark LED keeps its hue at 22 percent of the
// brightness.
Rgba ledColour(double db, bool lit)
{
    const Rgba on = db >= kRedFrom     ? rgb(0xf0, 0x4a, 0x3c)
                    : db >= kAmberFrom ? palette::kAccent
                                       : rgb(0x5c, 0xd6, 0x6a);
    return lit ? on : Rgba{on.r * 0.22, on.g * 0.22, on.b * 0.22};
}
} // namespace

CMeterArt::CMeterArt(int widthPoints, int heightPoints, int leds, bool lit)
    : m_width(widthPoints), m_height(heightPoints), m_leds(leds), m_lit(lit)
{
}

void CMeterArt::paint(cairo_t* cr) const
{
    setColour(cr, palette::kWell);
    cairo_rectangle(cr, 0, 0, m_width, m_height);
    cairo_fill(cr);
    // With 240 points and 30 LEDs the pitch is 8; LED 0 stands for -58 dB and LED 29 for 0 dB.
    const double pitch = static_cast<double>(m_width) / m_leds;
    for (int i = 0; i < m_leds; ++i)
    {
        // An LED lights once the level reaches its upper edge; its colour is that level's.
        const double db = kFloorDb * (1.0 - (i + 1.0) / m_leds);
        roundedRect(cr, i * pitch + kGap / 2, 1.0, pitch - kGap, m_height - 2.0, 1.0);
        setColour(cr, ledColour(db, m_lit));
        cairo_fill(cr);
    }
}

} // namespace korvane::art
