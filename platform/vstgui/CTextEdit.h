#pragma once

#include "platform/vstgui/CTextLabel.h"

#include <functional>
#include <string>

// A label the user edits: a click gives it the keyboard focus and starts editing, with the
// caret at the character boundary nearest the click; a click while editing moves the caret
// there. Typed characters go in at the caret; Backspace, Delete, Left, Right, Home and End
// edit as usual. Enter or losing the focus commits, telling the listener when the text
// changed; Escape puts the old text back. While editing the caret is drawn.
namespace VSTGUI
{

class CTextEdit : public CTextLabel
{
public:
    // Turns committed text into a value; false leaves the value alone.
    using StringToValue = std::function<bool(const std::string& text, float& value)>;

    explicit CTextEdit(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                       std::string text = {});

    void setStringToValueFunction(StringToValue function) { m_stringToValue = std::move(function); }
    bool isEditingText() const { return m_editingText; }
    // The caret's byte offset in the text.
    size_t getCaret() const { return m_caret; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;

private:
    void commit();
    void cancel();
    // Ends editing and gives the focus away, if this view still has it.
    void finish();
    void insert(const std::string& utf8);
    void erase(bool forward);
    bool editKey(VirtualKey key);
    // Byte offsets of the code points before and after the caret.
    size_t previousBoundary() const;
    size_t nextBoundary() const;
    // Where the text's left edge lies, in the parent's coordinates, for the context's font.
    CCoord textLeft(CDrawContext& context) const;
    void drawCaret(CDrawContext* context);

    StringToValue m_stringToValue;
    bool m_editingText = false;
    size_t m_caret = 0;
    std::string m_textBefore;
};

} // namespace VSTGUI
