#include "platform/vstgui/CDrawContext.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CTextLayoutCache.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace VSTGUI
{

// Everything saveGlobalState keeps. The clip is in the coordinates the context started with
// (the origin of the first state); getClipRect moves it into the current ones.
struct CDrawContext::State
{
    CColor frameColour = kBlackCColor;
    CColor fillColour = kWhiteCColor;
    CColor fontColour = kBlackCColor;
    CCoord lineWidth = 1.0;
    bool antialias = true;
    CFontDesc font;
    CPoint origin;
    CRect clip;
};

// Pango's side: the layouts, and the cap height of the last font that was centred.
struct CDrawContext::Text
{
    CTextLayoutCache layouts;
    CFontDesc capHeightFont;
    CCoord capHeight = -1.0;
};

namespace
{
// A stroke of an odd whole width has its edges between pixels (at any whole scale factor)
// when its centre line lies half a point off the whole coordinates.
bool wantsHalfPointShift(CCoord lineWidth)
{
    const double whole = std::round(lineWidth);
    return lineWidth > 0.0 && whole == lineWidth && std::fmod(whole, 2.0) == 1.0;
}

} // namespace

CDrawContext::CDrawContext(cairo_t* cairo, double scaleFactor)
    : m_cairo(cairo), m_scaleFactor(scaleFactor > 0.0 ? scaleFactor : 1.0),
      m_states(new std::vector<State>(1)), m_text(new Text)
{
    cairo_save(m_cairo);
    cairo_scale(m_cairo, m_scaleFactor, m_scaleFactor);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_MITER);
    cairo_set_fill_rule(m_cairo, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(m_cairo);
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    cairo_clip_extents(m_cairo, &x1, &y1, &x2, &y2);
    m_states->back().clip = CRect(x1, y1, x2, y2);
}

CDrawContext::~CDrawContext()
{
    while (m_states->size() > 1)
        restoreGlobalState();
    cairo_restore(m_cairo);
    delete m_states;
}

CDrawContext::State& CDrawContext::state()
{
    return m_states->back();
}

const CDrawContext::State& CDrawContext::state() const
{
    return m_states->back();
}

void CDrawContext::saveGlobalState()
{
    cairo_save(m_cairo);
    m_states->push_back(m_states->back());
}

void CDrawContext::restoreGlobalState()
{
    if (m_states->size() < 2)
        return;
    m_states->pop_back();
    cairo_restore(m_cairo);
}

void CDrawContext::translate(const CPoint& delta)
{
    cairo_translate(m_cairo, delta.x, delta.y);
    state().origin.offset(delta);
}

void CDrawContext::setClipRect(const CRect& rect)
{
    CRect clip(rect);
    clip.normalize();
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, clip.left, clip.top, clip.getWidth(), clip.getHeight());
    cairo_set_antialias(m_cairo,
                        state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_clip(m_cairo);
    clip.offset(state().origin);
    state().clip.bound(clip);
}

CRect CDrawContext::getClipRect() const
{
    CRect clip(state().clip);
    return clip.offset(-state().origin.x, -state().origin.y);
}

void CDrawContext::setFrameColor(const CColor& colour)
{
    state().frameColour = colour;
}
void CDrawContext::setFillColor(const CColor& colour)
{
    state().fillColour = colour;
}
void CDrawContext::setFontColor(const CColor& colour)
{
    state().fontColour = colour;
}
void CDrawContext::setLineWidth(CCoord width)
{
    state().lineWidth = std::max(width, 0.0);
}
void CDrawContext::setAntialias(bool on)
{
    state().antialias = on;
}
void CDrawContext::setFont(const CFontDesc& font)
{
    state().font = font;
}

CColor CDrawContext::getFrameColor() const
{
    return state().frameColour;
}
CColor CDrawContext::getFillColor() const
{
    return state().fillColour;
}
CColor CDrawContext::getFontColor() const
{
    return state().fontColour;
}
CCoord CDrawContext::getLineWidth() const
{
    return state().lineWidth;
}
bool CDrawContext::getAntialias() const
{
    return state().antialias;
}
const CFontDesc& CDrawContext::getFont() const
{
    return state().font;
}
CPoint CDrawContext::getOrigin() const
{
    return state().origin;
}

void CDrawContext::setSource(const CColor& colour)
{
    cairo_set_source_rgba(m_cairo, colour.normRed(), colour.normGreen(), colour.normBlue(),
                          colour.normAlpha());
    cairo_set_antialias(m_cairo,
                        state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::fillPath()
{
    setSource(state().fillColour);
    cairo_fill(m_cairo);
}

void CDrawContext::strokePath()
{
    setSource(state().frameColour);
    cairo_set_line_width(m_cairo, state().lineWidth);
    cairo_stroke(m_cairo);
}

bool CDrawContext::strokes(CDrawStyle style) const
{
    return style != kDrawFilled && state().lineWidth > 0.0;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    if (!strokes(kDrawStroked))
        return;
    CPoint a(from), b(to);
    if (wantsHalfPointShift(state().lineWidth))
    {
        // Across the line only when it is horizontal or vertical, so that such a line covers
        // exactly the points from `from` up to `to`, like the rectangle between them.
        const bool horizontal = from.y == to.y;
        const bool vertical = from.x == to.x && !horizontal;
        const CPoint shift(horizontal ? 0.0 : 0.5, vertical ? 0.0 : 0.5);
        a.offset(shift);
        b.offset(shift);
    }
    cairo_new_path(m_cairo);
    cairo_move_to(m_cairo, a.x, a.y);
    cairo_line_to(m_cairo, b.x, b.y);
    strokePath();
}

// The stroke of a rectangle, rounded rectangle or ellipse lies inside its rectangle: its path
// runs half the line width inside. When the rectangle is too small for that, the stroke fills
// it.
void CDrawContext::drawInsideShape(const CRect& rect, CDrawStyle style,
                                   void (*addPath)(cairo_t*, const CRect&, CCoord), CCoord radius)
{
    CRect shape(rect);
    shape.normalize();
    if (shape.isEmpty())
        return;
    if (style != kDrawStroked)
    {
        cairo_new_path(m_cairo);
        addPath(m_cairo, shape, radius);
        fillPath();
    }
    if (!strokes(style))
        return;
    const CCoord half = state().lineWidth / 2.0;
    CRect inner(shape);
    inner.inset(half, half);
    cairo_new_path(m_cairo);
    if (inner.isEmpty())
    {
        addPath(m_cairo, shape, radius);
        setSource(state().frameColour);
        cairo_fill(m_cairo);
        return;
    }
    addPath(m_cairo, inner, std::max(radius - half, 0.0));
    strokePath();
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    drawInsideShape(
        rect, style,
        [](cairo_t* cr, const CRect& r, CCoord)
        { cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight()); },
        0.0);
}

void CDrawContext::drawRoundRect(const CRect& rect, CCoord radius, CDrawStyle style)
{
    drawInsideShape(
        rect, style,
        [](cairo_t* cr, const CRect& r, CCoord wanted)
        {
            const CCoord rad = std::min({wanted, r.getWidth() / 2.0, r.getHeight() / 2.0});
            if (!(rad > 0.0))
            {
                cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
                return;
            }
            constexpr double quarter = std::numbers::pi / 2.0;
            cairo_new_sub_path(cr);
            cairo_arc(cr, r.right - rad, r.top + rad, rad, -quarter, 0.0);
            cairo_arc(cr, r.right - rad, r.bottom - rad, rad, 0.0, quarter);
            cairo_arc(cr, r.left + rad, r.bottom - rad, rad, quarter, 2.0 * quarter);
            cairo_arc(cr, r.left + rad, r.top + rad, rad, 2.0 * quarter, 3.0 * quarter);
            cairo_close_path(cr);
        },
        radius);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    drawInsideShape(
        rect, style,
        [](cairo_t* cr, const CRect& r, CCoord)
        {
            cairo_save(cr);
            cairo_translate(cr, r.left + r.getWidth() / 2.0, r.top + r.getHeight() / 2.0);
            cairo_scale(cr, r.getWidth() / 2.0, r.getHeight() / 2.0);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
            cairo_close_path(cr);
            // The path stays; the line width is not scaled with it.
            cairo_restore(cr);
        },
        0.0);
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style)
{
    if (points.size() < 2)
        return;
    auto addPath = [&](CCoord shift)
    {
        cairo_new_path(m_cairo);
        cairo_move_to(m_cairo, points[0].x + shift, points[0].y + shift);
        for (std::size_t i = 1; i < points.size(); ++i)
            cairo_line_to(m_cairo, points[i].x + shift, points[i].y + shift);
        cairo_close_path(m_cairo);
    };
    if (style != kDrawStroked)
    {
        addPath(0.0);
        fillPath();
    }
    if (strokes(style))
    {
        addPath(wantsHalfPointShift(state().lineWidth) ? 0.5 : 0.0);
        strokePath();
    }
}

// The layout of the text in the current font, for the current transformation; valid until
// the next call.
PangoLayout* CDrawContext::layout(std::string_view text)
{
    return m_text->layouts.layout(m_cairo, state().font, text);
}

// The height of the capitals above the baseline, from the ink of an "H"; negative when the
// font has none.
CCoord CDrawContext::capHeight()
{
    if (m_text->capHeight >= 0.0 && m_text->capHeightFont == state().font)
        return m_text->capHeight;
    PangoLayout* capital = layout("H");
    PangoRectangle ink;
    pango_layout_get_extents(capital, &ink, nullptr);
    const int baseline = pango_layout_get_baseline(capital);
    m_text->capHeightFont = state().font;
    m_text->capHeight = ink.height > 0 ? static_cast<CCoord>(baseline - ink.y) / PANGO_SCALE : -1.0;
    return m_text->capHeight;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align)
{
    CRect box(rect);
    box.normalize();
    if (text.empty() || box.isEmpty())
        return;
    // Before the text's layout, which the next look-up may release.
    const CCoord caps = capHeight();
    PangoLayout* lines = layout(text);
    PangoRectangle logical;
    pango_layout_get_extents(lines, nullptr, &logical);
    const CCoord width = static_cast<CCoord>(logical.width) / PANGO_SCALE;
    const CCoord left = static_cast<CCoord>(logical.x) / PANGO_SCALE;
    double x = box.left - left;
    if (align == kCenterText)
        x += (box.getWidth() - width) / 2.0;
    else if (align == kRightText)
        x = box.right - width - left;
    // The capitals sit in the middle, as a reader expects of a label; without them the line's
    // logical box does.
    const CCoord layoutBaseline =
        static_cast<CCoord>(pango_layout_get_baseline(lines)) / PANGO_SCALE;
    double baseline =
        caps > 0.0
            ? box.top + (box.getHeight() + caps) / 2.0
            : box.top +
                  (box.getHeight() - static_cast<CCoord>(logical.height) / PANGO_SCALE) / 2.0 +
                  layoutBaseline;
    // The baseline on a pixel boundary keeps horizontal strokes of the glyphs sharp.
    double deviceX = x, deviceY = baseline;
    cairo_user_to_device(m_cairo, &deviceX, &deviceY);
    deviceY = std::round(deviceY);
    cairo_device_to_user(m_cairo, &deviceX, &deviceY);
    baseline = deviceY;

    cairo_save(m_cairo);
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, box.left, box.top, box.getWidth(), box.getHeight());
    cairo_clip(m_cairo);
    setSource(state().fontColour);
    cairo_move_to(m_cairo, x, baseline - layoutBaseline);
    pango_cairo_show_layout(m_cairo, lines);
    cairo_new_path(m_cairo);
    cairo_restore(m_cairo);
}

CCoord CDrawContext::getStringWidth(std::string_view text)
{
    if (text.empty())
        return 0.0;
    PangoRectangle logical;
    pango_layout_get_extents(layout(text), nullptr, &logical);
    return static_cast<CCoord>(logical.width) / PANGO_SCALE;
}

size_t CDrawContext::getCharacterBoundaryAt(std::string_view text, CCoord x)
{
    // The layout of text that is not UTF-8 holds replacement characters: its indices would not
    // be the text's.
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text.size();
    PangoLayout* lines = layout(text);
    PangoRectangle logical;
    pango_layout_get_extents(lines, nullptr, &logical);
    // Outside the line pango answers the nearest position, so the middle row serves any y.
    const double wanted = std::isnan(x) ? 0.0 : std::clamp(x * PANGO_SCALE + logical.x, -1e9, 1e9);
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(lines, static_cast<int>(std::lround(wanted)),
                             logical.y + logical.height / 2, &index, &trailing);
    // trailing counts the characters from index to the boundary behind the grapheme hit.
    const char* end = text.data() + text.size();
    const char* at = text.data() + std::min(static_cast<size_t>(std::max(index, 0)), text.size());
    for (; trailing > 0 && at < end; --trailing)
    {
        const char* next = g_utf8_find_next_char(at, end);
        at = next ? next : end;
    }
    return static_cast<size_t>(at - text.data());
}

void CDrawContext::drawBitmap(CBitmap& bitmap, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!bitmap.isLoaded() || !(alpha > 0.0f))
        return;
    CRect box(rect);
    box.normalize();
    // Where the bitmap's top left corner lands, and the part of the rectangle it covers.
    const CPoint origin = box.getTopLeft() - offset;
    CRect visible(origin, bitmap.getSize());
    visible.bound(box);
    if (visible.isEmpty())
        return;

    const bool use2x = m_scaleFactor > 1.0 && bitmap.hasHighResolution();
    cairo_surface_t* image = use2x ? bitmap.getSurface2x() : bitmap.getSurface();
    const double pixelsPerPoint = use2x ? 2.0 : 1.0;
    // Only the visible part of the picture is the source, padded at its edges: scaling filters
    // then never blend in pixels from outside it (the neighbouring frame of a strip).
    const int imageWidth = cairo_image_surface_get_width(image);
    const int imageHeight = cairo_image_surface_get_height(image);
    auto pixel = [&](CCoord points, bool up, int limit)
    {
        const double p = points * pixelsPerPoint;
        const double rounded = up ? std::ceil(p - 1e-9) : std::floor(p + 1e-9);
        return std::clamp(static_cast<int>(rounded), 0, limit);
    };
    const int x0 = pixel(visible.left - origin.x, false, imageWidth);
    const int y0 = pixel(visible.top - origin.y, false, imageHeight);
    const int x1 = pixel(visible.right - origin.x, true, imageWidth);
    const int y1 = pixel(visible.bottom - origin.y, true, imageHeight);
    if (x1 <= x0 || y1 <= y0)
        return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(image, x0, y0, x1 - x0, y1 - y0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // From user space (points) to the part's pixels.
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, pixelsPerPoint, 0.0, 0.0, pixelsPerPoint,
                      -(pixelsPerPoint * origin.x + x0), -(pixelsPerPoint * origin.y + y0));
    cairo_pattern_set_matrix(pattern, &matrix);

    cairo_save(m_cairo);
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, visible.left, visible.top, visible.getWidth(), visible.getHeight());
    cairo_clip(m_cairo);
    cairo_set_source(m_cairo, pattern);
    cairo_paint_with_alpha(m_cairo, std::min(alpha, 1.0f));
    cairo_restore(m_cairo);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
}

} // namespace VSTGUI
