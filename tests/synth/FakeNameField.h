/*
 * A name field without a window: it keeps the text, colour, redraw count and release flag in
 * public members for a test to read.
 */
#pragma once

#include "synth/IPresetNameField.h"

#include <string>
#include <vector>

// Stands in for the editor's text field.
class FakeNameField final : public IPresetNameField
{
public:
    void* view() const override { return const_cast<FakeNameField*>(this); }
    std::string text() const override { return m_text; }
    // Null is stored as empty text, since a std::string cannot be assigned from a null pointer.
    void setText(const char* text) override { m_text = text ? text : ""; }
    void setDisplayAttribute(int) override {}
    void setFontColour(int r, int g, int b, int a) override { colour = {r, g, b, a}; }
    void useStandardFont() override {}
    void redraw() override { ++redraws; }
    void release() override { released = true; }

    std::string m_text;
    std::vector<int> colour;
    int redraws = 0;
    bool released = false;
};
