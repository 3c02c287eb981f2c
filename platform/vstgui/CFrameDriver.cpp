/*
 * Turns scripted gestures into the calls a platform makes on a frame. Clicks, drags and retyping
 * are built from the single presses, moves and keys, so they take the same hover, focus and key
 * routing as live input. Text is decoded from UTF-8 and sent one code point at a time. The driver
 * holds only a reference to the frame, which must outlive it.
 */
#include "platform/vstgui/CFrameDriver.h"

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CHeadlessPlatformFrame.h"
#include "platform/vstgui/CTextEdit.h"

#include <algorithm>
#include <vector>

namespace VSTGUI
{
namespace
{
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// The length of the sequence a lead byte starts, and the smallest value such a sequence may
// hold (anything below is an overlong form); 0 for a byte that cannot lead.
struct Lead
{
    int length;
    // The payload bits of the lead byte, to which the continuation bytes are appended.
    char32_t bits;
    char32_t minimum;
};

// Classifies by the high bits: 0xE2 gives length 3, bits 2 and minimum 0x800. Continuation bytes
// (0x80 to 0xBF) and bytes from 0xF8 up match no pattern and get length 0.
Lead readLead(unsigned char byte)
{
    if (byte < 0x80)
        return {1, byte, 0};
    if ((byte & 0xE0) == 0xC0)
        return {2, byte & 0x1Fu, 0x80};
    if ((byte & 0xF0) == 0xE0)
        return {3, byte & 0x0Fu, 0x800};
    if ((byte & 0xF8) == 0xF0)
        return {4, byte & 0x07u, 0x10000};
    return {0, 0, 0};
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The Unicode scalars of text; each malformed sequence is dropped.
std::vector<char32_t> decodeUtf8(std::string_view text)
{
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size())
    {
        const Lead lead = readLead(static_cast<unsigned char>(text[i]));
        // The length check also keeps the reads below inside text: a sequence cut off by the end
        // is skipped byte by byte.
        if (lead.length == 0 || i + static_cast<size_t>(lead.length) > text.size())
        {
            ++i;
            continue;
        }
        char32_t c = lead.bits;
        int taken = 1;
        // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 0x82 and ends as
        // 0x20AC. The loop stops early at a byte that is no continuation.
        while (taken < lead.length && isContinuation(static_cast<unsigned char>(text[i + taken])))
            c = (c << 6) | (static_cast<unsigned char>(text[i + taken++]) & 0x3Fu);
        const bool valid = taken == lead.length && c >= lead.minimum && c <= kLastCodePoint &&
                           !(c >= kFirstSurrogate && c <= kLastSurrogate);
        if (valid)
            out.push_back(c);
        // A malformed lead costs one byte only, so what follows gets its own chance: E2 41 42
        // still yields A and B.
        i += valid ? static_cast<size_t>(lead.length) : 1;
    }
    return out;
}
} // namespace

CMouseEventResult CFrameDriver::mouseDown(CPoint where, CButtonState buttons)
{
    return m_frame.platformOnMouseDown(where, buttons);
}

CMouseEventResult CFrameDriver::mouseMove(CPoint where, CButtonState buttons)
{
    return m_frame.platformOnMouseMoved(where, buttons);
}

CMouseEventResult CFrameDriver::mouseUp(CPoint where, CButtonState buttons)
{
    return m_frame.platformOnMouseUp(where, buttons);
}

void CFrameDriver::mouseExit()
{
    m_frame.platformOnMouseExited({});
}

CMouseEventResult CFrameDriver::click(CPoint where, CButtonState buttons)
{
    const CMouseEventResult result = mouseDown(where, buttons);
    mouseUp(where, buttons);
    return result;
}

CMouseEventResult CFrameDriver::doubleClick(CPoint where, CButtonState buttons)
{
    click(where, buttons);
    // The flag is on the release as well as the press, since click passes the same buttons to
    // both.
    return click(where, buttons | kDoubleClick);
}

void CFrameDriver::drag(CPoint from, CPoint to, int steps, CButtonState buttons)
{
    steps = std::max(steps, 1);
    mouseDown(from, buttons);
    // Starts at 1 because the press already stands at from. Going from (0, 0) to (10, 20) in 4
    // steps moves to (2.5, 5), (5, 10), (7.5, 15) and (10, 20).
    for (int i = 1; i <= steps; ++i)
    {
        const double t = static_cast<double>(i) / steps;
        mouseMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, buttons);
    }
    mouseUp(to, buttons);
}

bool CFrameDriver::wheel(CPoint where, float distance, CButtonState buttons)
{
    return m_frame.platformOnWheel(where, distance, buttons);
}

int CFrameDriver::typeText(std::string_view utf8)
{
    int taken = 0;
    for (char32_t c : decodeUtf8(utf8))
        taken += pressKey(VstKeyCode::fromCharacter(c)) ? 1 : 0;
    return taken;
}

bool CFrameDriver::retype(CPoint field, std::string_view utf8)
{
    click(field);
    auto* edit = dynamic_cast<CTextEdit*>(m_frame.getFocusView());
    // Focus alone is not enough: the edit must also be in its editing state before keys are sent.
    if (!edit || !edit->isEditingText())
        return false;
    pressKey(VirtualKey::End);
    // Each press removes one character; a press that removes nothing would loop for ever.
    for (size_t length = edit->getText().size(); length > 0; length = edit->getText().size())
    {
        pressKey(VirtualKey::Backspace);
        // Gives up before typing, with Enter not pressed and earlier deletions left as they are.
        if (edit->getText().size() >= length)
            return false;
    }
    typeText(utf8);
    pressKey(VirtualKey::Enter);
    return true;
}

bool CFrameDriver::pressKey(VirtualKey key, uint8_t modifiers)
{
    return pressKey(VstKeyCode::fromVirtualKey(key, modifiers));
}

bool CFrameDriver::pressKey(const VstKeyCode& key)
{
    // Press and release get separate copies, because the handlers take the key by non-const
    // reference and may change it. The release is sent even if no view took the press.
    VstKeyCode down = key;
    const bool taken = m_frame.platformOnKeyDown(down) > 0;
    VstKeyCode up = key;
    m_frame.platformOnKeyUp(up);
    return taken;
}

void CFrameDriver::advanceTime(uint32_t ms)
{
    // A frame with no platform, or one that is not headless, fails the cast, and then only the
    // shared clock moves.
    if (auto* headless = dynamic_cast<CHeadlessPlatformFrame*>(m_frame.getPlatformFrame()))
        headless->getTimers().advance(ms);
    CHeadlessTimerScheduler::shared().advance(ms);
}

} // namespace VSTGUI
