#pragma once

#include <string>

// The text field the synth places in the editor to show and edit the selected preset's name.
// The editor provides it (ISynthViews); the synth only talks to it through this interface
// (UI thread).
class IPresetNameField
{
public:
    virtual ~IPresetNameField() = default;
    // The view the editor places, with one reference of the editor's own.
    virtual void* view() const = 0;
    virtual std::string text() const = 0;
    virtual void setText(const char* text) = 0;
    // The field's integer display attribute (0 shows the text as it is).
    virtual void setDisplayAttribute(int value) = 0;
    virtual void setFontColour(int r, int g, int b, int a) = 0;
    virtual void useStandardFont() = 0;
    virtual void redraw() = 0;
    // The synth is done with the field.
    virtual void release() = 0;
};
