#pragma once

#include "synth/CQuorSynth.h"
#include "synth/IOutputMeter.h"
#include "synth/IPresetNameField.h"
#include "synth/ISynthViews.h"

#include <memory>
#include <string>
#include <vector>

// Stands in for the editor's text field.
class FakeNameField final : public IPresetNameField
{
public:
    void* view() const override { return const_cast<FakeNameField*>(this); }
    std::string text() const override { return m_text; }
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

// Stands in for one of the editor's output meters: keeps every level it is given.
class FakeOutputMeter final : public IOutputMeter
{
public:
    void* view() const override { return const_cast<FakeOutputMeter*>(this); }
    void setLevel(float peak) override { levels.push_back(peak); }
    void release() override { released = true; }

    std::vector<float> levels;
    bool released = false;
};

// Stands in for the editor's views: the field is always the same one, the test's; meters are
// made as asked (none while metersFail) and kept until the views go.
class FakeSynthViews final : public ISynthViews
{
public:
    IPresetNameField* createPresetNameField() override
    {
        field.released = false;
        return &field;
    }
    IOutputMeter* createOutputMeter(const EditorMessage&) override
    {
        if (metersFail)
            return nullptr;
        meters.push_back(std::make_unique<FakeOutputMeter>());
        return meters.back().get();
    }

    FakeNameField field;
    std::vector<std::unique_ptr<FakeOutputMeter>> meters;
    bool metersFail = false;
};

// What the editor's factory does for a custom view named viewName: the synth's view, or null.
inline void* requestView(CQuorSynth& synth, const char* viewName)
{
    EditorMessage msg;
    msg.code = customViewRequest;
    msg.viewName = viewName;
    return synth.onEditorMessage(&msg);
}

// The synth makes its views through these, and holds the field as an editor left it there.
inline void giveViews(CQuorSynth& synth, FakeSynthViews& views)
{
    synth.setViews(&views);
    requestView(synth, "TextEdit2");
}
