#pragma once

#include <cstddef>
#include <cstring>

// A descriptor's owned text: a fixed 1024-character buffer, so copying a descriptor never
// allocates and never keeps more than 1023 characters.
class ControlText
{
public:
    static constexpr std::size_t kCapacity = 1024;

    ControlText() { m_text[0] = '\0'; }
    ControlText(const char* text) { assign(text); }
    ControlText& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    const char* c_str() const { return m_text; }
    std::size_t size() const { return std::strlen(m_text); }
    bool empty() const { return m_text[0] == '\0'; }
    bool operator==(const char* other) const
    {
        return std::strcmp(m_text, other ? other : "") == 0;
    }

private:
    void assign(const char* text)
    {
        std::size_t n = 0;
        if (text)
            while (n < kCapacity - 1 && text[n] != '\0')
                ++n;
        std::memmove(m_text, text ? text : "", n);
        m_text[n] = '\0';
    }

    char m_text[kCapacity];
};
