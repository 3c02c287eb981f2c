#pragma once

#include "synth/IPresetNameField.h"

#include <string>

namespace VSTGUI
{
class CTextEdit;
class CView;
} // namespace VSTGUI

// The preset-name field: a plain text edit of the view toolkit that the synth asks for when the
// editor wants "TextEdit2". UI thread only.
class CPresetNameField final : public IPresetNameField
{
public:
    // The field's place in the editor, whatever the description says.
    static constexpr int kLeft = 750, kTop = 184, kRight = 920, kBottom = 210;

    // Makes the edit; view() hands it to the editor with one reference of its own, while the
    // field keeps another until release().
    CPresetNameField();
    CPresetNameField(const CPresetNameField&) = delete;
    CPresetNameField& operator=(const CPresetNameField&) = delete;

    // The edit, as a CView.
    void* view() const override;
    std::string text() const override;
    void setText(const char* text) override;
    // 0, the only value the synth gives, is the field's plain look: framed, square corners.
    void setDisplayAttribute(int value) override;
    void setFontColour(int r, int g, int b, int a) override;
    void useStandardFont() override;
    void redraw() override;
    // Lets go of the edit and deletes the field.
    void release() override;

private:
    ~CPresetNameField() override;

    VSTGUI::CTextEdit* m_edit;
};
