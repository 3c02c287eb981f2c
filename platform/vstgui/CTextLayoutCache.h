#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

// Pango's side of a drawing context: one pango context set up so that text is laid out the
// same at any scale factor, and the layouts of the texts drawn, kept by font and text so a
// redraw of the same labels lays nothing out again.
namespace VSTGUI
{
class CFontDesc;

class CTextLayoutCache
{
public:
    CTextLayoutCache();
    ~CTextLayoutCache();
    CTextLayoutCache(const CTextLayoutCache&) = delete;
    CTextLayoutCache& operator=(const CTextLayoutCache&) = delete;

    // The layout of text in font for the cairo context's transformation. Owned by the cache and
    // valid until the next call. A cache serves one cairo context (its surface's font options
    // are read once).
    PangoLayout* layout(cairo_t* cairo, const CFontDesc& font, std::string_view text);

    // Beyond this many texts the cache starts again, so changing values do not pile up.
    static constexpr size_t kMaxLayouts = 512;

private:
    void clear();

    PangoContext* m_pango;
    std::unordered_map<std::string, PangoLayout*> m_layouts;
    std::string m_key; // reused, so a look-up allocates nothing
    // The linear part of the transformation pango's context was last updated for.
    double m_linear[4] = {};
    bool m_updated = false;
};

} // namespace VSTGUI
