#pragma once

#include "editor/CUnitsText.h"
#include "platform/vstgui/CTextEdit.h"

// An editable field that shows its control's units after every text; what the user types
// gets them appended before the editor reads it.
class CTextEditKiv final : public CUnitsText<VSTGUI::CTextEdit>
{
public:
    // An empty background leaves the back colour.
    CTextEditKiv(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                 std::string text, const VSTGUI::CBitmap& background, int32_t style);
    ~CTextEditKiv() override = default;
};
