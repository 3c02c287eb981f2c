#pragma once

#include "platform/vstgui/CPoint.h"

#include <cstdint>
#include <string>
#include <utility>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFontMap PangoFontMap;

// A font by family name, size and style. The family resolves through fontconfig (via pango)
// when text is drawn, so a name the machine lacks gets its closest face: "Arial" draws with
// the metric-compatible Liberation Sans.
namespace VSTGUI
{

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
    kStrikethroughFace = 8,
};

class CFontDesc
{
public:
    // The default font: "Sans", 12 points, normal.
    CFontDesc() = default;
    CFontDesc(std::string name, CCoord size, int32_t style = kNormalFace);

    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // In points (view coordinates), like every other length of the toolkit.
    CCoord getSize() const { return m_size; }
    void setSize(CCoord size) { m_size = size; }
    // A combination of CTxtFace flags.
    int32_t getStyle() const { return m_style; }
    void setStyle(int32_t style) { m_style = style; }
    bool isBold() const { return (m_style & kBoldFace) != 0; }
    bool isItalic() const { return (m_style & kItalicFace) != 0; }
    bool isUnderlined() const { return (m_style & kUnderlineFace) != 0; }
    bool isStruckThrough() const { return (m_style & kStrikethroughFace) != 0; }

    // A new pango description of family, size (absolute, in points) and bold/italic; the
    // caller frees it with pango_font_description_free. Underline and strike-through are
    // text attributes, not part of it.
    PangoFontDescription* createPangoFontDescription() const;
    // The family of the face fontconfig picks for this font ("Liberation Sans" for "Arial").
    std::string getResolvedFamily() const;

    bool operator==(const CFontDesc& other) const = default;

private:
    std::string m_name = "Sans";
    CCoord m_size = 12.0;
    int32_t m_style = kNormalFace;
};

// Pango's font map for the calling thread, the only way text reaches pango. Fontconfig is started
// on the calling thread before pango's first map exists: pango would otherwise start it on a
// thread of its own and wait for it in a way the thread checker cannot see.
PangoFontMap* fontMap();

} // namespace VSTGUI
