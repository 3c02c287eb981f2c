/*
 * Builds an editable field with units: the base takes the text and listener, then applyLook the
 * rest.
 */
#include "editor/CTextEditKiv.h"

CTextEditKiv::CTextEditKiv(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener,
                           int32_t tag, std::string text, const VSTGUI::CBitmap& background,
                           int32_t style)
    : CUnitsText(size, listener, tag, std::move(text))
{
    applyLook(background, style);
}
