/*
 * Wraps one toolkit text edit behind the synth's interface: the constructor styles it, later calls
 * forward to it, and release() ends the field's life, so no call may follow it.
 */
#include "editor/CPresetNameField.h"

#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CRect.h"
#include "platform/vstgui/CTextEdit.h"

namespace
{
constexpr int kFontSize = 24;
} // namespace

// The edit gets no listener, so what the user types is fetched with text().
CPresetNameField::CPresetNameField()
    : m_edit(new VSTGUI::CTextEdit(VSTGUI::CRect(kLeft, kTop, kRight, kBottom), nullptr, -1))
{
    m_edit->setFontColor(VSTGUI::CColor(185, 185, 185, 255));
    m_edit->setFont(VSTGUI::CFontDesc("Arial", kFontSize));
    setDisplayAttribute(0);
    // One reference goes to the editor with view(), this one stays with the field.
    m_edit->remember();
}

CPresetNameField::~CPresetNameField() = default;

void* CPresetNameField::view() const
{
    return static_cast<VSTGUI::CView*>(m_edit);
}

std::string CPresetNameField::text() const
{
    return m_edit->getText();
}

void CPresetNameField::setText(const char* text)
{
    // Null empties the field.
    m_edit->setText(text ? text : "");
}

void CPresetNameField::setDisplayAttribute(int value)
{
    m_edit->setStyle(value);
}

void CPresetNameField::setFontColour(int r, int g, int b, int a)
{
    // Clamps before narrowing: 300 becomes 255, where a bare cast would wrap it to 44.
    const auto channel = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    m_edit->setFontColor(VSTGUI::CColor(channel(r), channel(g), channel(b), channel(a)));
}

void CPresetNameField::useStandardFont()
{
    m_edit->setFont(VSTGUI::CFontDesc());
}

void CPresetNameField::redraw()
{
    m_edit->invalid();
}

void CPresetNameField::release()
{
    // Must come before the delete, which takes m_edit with it.
    m_edit->forget();
    delete this;
}
