#pragma once

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CRect.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

// Drawing on a cairo context in view coordinates (points). The context does not own the
// cairo context; scaleFactor pixels make one point (2 on a high-density screen).
namespace VSTGUI
{
class CBitmap;
class CFontDesc;

enum CDrawStyle
{
    kDrawStroked,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CHoriTxtAlign
{
    kLeftText,
    kCenterText,
    kRightText,
};

class CDrawContext
{
public:
    CDrawContext(cairo_t* cairo, double scaleFactor);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    double getScaleFactor() const { return m_scaleFactor; }

    // Saves and restores everything below: colours, line width, anti-aliasing, font, the
    // origin and the clip.
    void saveGlobalState();
    void restoreGlobalState();
    // Moves the origin: later coordinates are relative to the old origin plus delta.
    void translate(const CPoint& delta);
    // Drawing stays inside rect (in current coordinates) and inside any clip set before.
    void setClipRect(const CRect& rect);
    // The clip in current coordinates.
    CRect getClipRect() const;

    void setFrameColor(const CColor& colour);
    void setFillColor(const CColor& colour);
    void setFontColor(const CColor& colour);
    void setLineWidth(CCoord width);
    void setAntialias(bool on);
    void setFont(const CFontDesc& font);

    CColor getFrameColor() const;
    CColor getFillColor() const;
    CColor getFontColor() const;
    CCoord getLineWidth() const;
    bool getAntialias() const;
    const CFontDesc& getFont() const;
    // The origin in the coordinates the context started with (the sum of the translations).
    CPoint getOrigin() const;

    // Pixel alignment (platform/vstgui/README.md): a line of an odd whole width lies half a
    // point right of and below its coordinates, so a 1-point line is sharp at any whole
    // scale; a horizontal or vertical one covers the points from `from` up to, not
    // including, `to`, like the rectangle between them. The outline of a rectangle, rounded
    // rectangle or ellipse lies inside its rect; a polygon's outline of odd width is shifted
    // like a line.
    void drawLine(const CPoint& from, const CPoint& to);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawRoundRect(const CRect& rect, CCoord radius, CDrawStyle style = kDrawStroked);
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // UTF-8 text in the font and font colour, vertically centred in rect, clipped to it.
    void drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    CCoord getStringWidth(std::string_view text);
    // The byte offset of the character boundary nearest to x, measured from the left edge of
    // the text as drawString lays it out (its logical box, as wide as getStringWidth). Text
    // that is not UTF-8 gives its end.
    size_t getCharacterBoundaryAt(std::string_view text, CCoord x);
    // The part of the bitmap from offset on, drawn into rect at the given opacity (0..1).
    void drawBitmap(CBitmap& bitmap, const CRect& rect, const CPoint& offset = {},
                    float alpha = 1.0f);

    cairo_t* cairo() const { return m_cairo; }

private:
    struct State;
    cairo_t* m_cairo;
    double m_scaleFactor;
    std::vector<State>* m_states; // the current state last

    struct Text;
    std::unique_ptr<Text> m_text;

    State& state();
    const State& state() const;
    bool strokes(CDrawStyle style) const;
    void setSource(const CColor& colour);
    void fillPath();
    void strokePath();
    void drawInsideShape(const CRect& rect, CDrawStyle style,
                         void (*addPath)(cairo_t*, const CRect&, CCoord), CCoord radius);
    PangoLayout* layout(std::string_view text);
    CCoord capHeight();
};

} // namespace VSTGUI
