#pragma once

#include "editor/CUnitsText.h"

// A label that shows its control's units after every text: the host's value text, say.
class CTextLabelKiv final : public CUnitsText<VSTGUI::CTextLabel>
{
public:
    // An empty background leaves the back colour.
    CTextLabelKiv(const VSTGUI::CRect& size, std::string text, const VSTGUI::CBitmap& background,
                  int32_t style);
    ~CTextLabelKiv() override = default;
};
