/*
 * Builds a label with units, setting background and style after its text.
 */
#include "editor/CTextLabelKiv.h"

CTextLabelKiv::CTextLabelKiv(const VSTGUI::CRect& size, std::string text,
                             const VSTGUI::CBitmap& background, int32_t style)
    : CUnitsText(size, std::move(text))
{
    applyLook(background, style);
}
