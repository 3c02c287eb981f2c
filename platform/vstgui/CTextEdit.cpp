/*
 * Turns focus, clicks and keys into edits of the label's own text. takeFocus keeps a copy of the
 * text and opens the edit; typing and erasing then go through replaceText, and the caret is a byte
 * offset moved by whole UTF-8 code points. The edit ends in commit, which passes the text through
 * setText and the optional converter and notifies the listener only on a change, or in cancel,
 * which restores the copy. Both clear m_editingText first, so the loss of focus that follows does
 * not commit a second time.
 */
#include "platform/vstgui/CTextEdit.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"

#include <algorithm>

namespace VSTGUI
{
namespace
{
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDeleteCharacter = 0x7F;
// The caret's distance from the top and bottom edges.
constexpr CCoord kCaretInset = 3.0;

// Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 gives 0x80, while the lead byte
// 0xC3 gives 0xC0.
bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, std::string text)
    : CTextLabel(size, std::move(text), listener, tag)
{
    setWantsFocus(true);
    setHoriAlign(kLeftText);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The frame has already given this view the focus, which starts editing.
    if (m_editingText)
    {
        // Text is laid out the same at any scale: a one-point picture is enough to measure.
        CImageSurface measure(1, 1);
        CDrawContext& context = measure.context();
        // The font must be set before textLeft and the boundary look-up, as both measure with it.
        context.setFont(getFont());
        m_caret = context.getCharacterBoundaryAt(getText(), where.x - textLeft(context));
        invalid();
    }
    // CViewContainer records a mouse-down child only for kMouseEventHandled, so this result starts
    // no drag.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    m_editingText = true;
    m_textBefore = getText();
    m_caret = getText().size();
    invalid();
}

void CTextEdit::looseFocus()
{
    // After Enter or Escape the edit is already closed and nothing is left to commit.
    if (m_editingText)
        commit();
}

void CTextEdit::commit()
{
    m_editingText = false;
    invalid();
    // The typed text goes through setText, so a subclass's decoration applies before parsing.
    setText(getText());
    const float valueBefore = getValue();
    float value = valueBefore;
    // When the converter returns false the value stays, but the new text is kept and still
    // reported.
    if (m_stringToValue && m_stringToValue(getText(), value))
        setValue(value);
    // Compared after decoration: if a subclass appends " dB", retyping "5 dB" as "5" ends as the
    // same text, and with an equal value the listener hears nothing.
    if (getText() == m_textBefore && getValue() == valueBefore)
        return;
    beginEdit();
    notifyListener();
    endEdit();
}

void CTextEdit::cancel()
{
    m_editingText = false;
    // The saved text already carries its decoration, so it bypasses setText, which could add it
    // twice.
    replaceText(m_textBefore);
    invalid();
}

void CTextEdit::finish()
{
    CFrame* frame = getFrame();
    // The listener called by commit may have moved the focus, and another view's focus must not be
    // cleared.
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!m_editingText)
        return kKeyNotHandled;
    if (key.isCharacter())
    {
        const bool command = (key.modifier & (kModifierControl | kModifierAlt)) != 0;
        if (command || key.character < kFirstPrintable || key.character == kDeleteCharacter)
            return kKeyNotHandled;
        const std::string utf8 = key.utf8();
        if (utf8.empty())
            return kKeyNotHandled;
        insert(utf8);
        return kKeyHandled;
    }
    return editKey(key.virt) ? kKeyHandled : kKeyNotHandled;
}

bool CTextEdit::editKey(VirtualKey key)
{
    // setText can shorten the text during an edit without moving the caret, so pull it back to the
    // end first.
    m_caret = std::min(m_caret, getText().size());
    switch (key)
    {
    case VirtualKey::Enter:
        commit();
        finish();
        return true;
    case VirtualKey::Escape:
        cancel();
        finish();
        return true;
    case VirtualKey::Backspace:
        erase(false);
        return true;
    case VirtualKey::Delete:
        erase(true);
        return true;
    case VirtualKey::Left:
        m_caret = previousBoundary();
        break;
    case VirtualKey::Right:
        m_caret = nextBoundary();
        break;
    case VirtualKey::Home:
        m_caret = 0;
        break;
    case VirtualKey::End:
        m_caret = getText().size();
        break;
    default:
        return false;
    }
    invalid();
    return true;
}

void CTextEdit::insert(const std::string& utf8)
{
    std::string text = getText();
    m_caret = std::min(m_caret, text.size());
    text.insert(m_caret, utf8);
    // Counted in bytes: inserting "é" moves the caret by 2.
    m_caret += utf8.size();
    replaceText(std::move(text));
}

void CTextEdit::erase(bool forward)
{
    // The range lies between the caret and its neighbouring boundary. In "aé" (bytes 61 C3 A9)
    // with the caret at 3, Backspace removes bytes 1 and 2 and leaves the caret at 1. At the end
    // of the text being erased towards, the range is empty.
    const size_t from = forward ? m_caret : previousBoundary();
    const size_t to = forward ? nextBoundary() : m_caret;
    if (from == to)
        return;
    std::string text = getText();
    text.erase(from, to - from);
    m_caret = from;
    replaceText(std::move(text));
}

size_t CTextEdit::previousBoundary() const
{
    const std::string& text = getText();
    size_t at = std::min(m_caret, text.size());
    if (at > 0)
        --at;
    while (at > 0 && isContinuationByte(text[at]))
        --at;
    return at;
}

size_t CTextEdit::nextBoundary() const
{
    const std::string& text = getText();
    size_t at = std::min(m_caret, text.size());
    if (at < text.size())
        ++at;
    // From offset 1 in "aé" the step above lands on the continuation byte at 2, and this goes on
    // to 3.
    while (at < text.size() && isContinuationByte(text[at]))
        ++at;
    return at;
}

void CTextEdit::draw(CDrawContext* context)
{
    CTextLabel::draw(context);
    if (m_editingText)
        drawCaret(context);
}

CCoord CTextEdit::textLeft(CDrawContext& context) const
{
    const CRect box = textRect();
    if (getHoriAlign() == kLeftText)
        return box.left;
    // A text 40 wide in a box of 100 leaves 60: centred it starts 30 in, right-aligned 60. For a
    // text wider than the box this is negative, and the text starts left of the box.
    const CCoord free = box.getWidth() - context.getStringWidth(getText());
    return box.left + (getHoriAlign() == kCenterText ? free / 2.0 : free);
}

void CTextEdit::drawCaret(CDrawContext* context)
{
    const std::string& text = getText();
    const CRect box = textRect();
    const CCoord x = textLeft(*context) +
                     context->getStringWidth(text.substr(0, std::min(m_caret, text.size())));
    context->setFrameColor(getFontColor());
    context->setLineWidth(1);
    context->drawLine({x, box.top + kCaretInset}, {x, box.bottom - kCaretInset});
}

} // namespace VSTGUI
