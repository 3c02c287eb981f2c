#pragma once

class IOutputMeter;
class IPresetNameField;
struct EditorMessage;

// Makes the views the synth puts into the editor when the editor asks for them by name. The
// editor implements it and the product hands it to the synth; a synth without one makes no
// views. UI thread only.
class ISynthViews
{
public:
    virtual ~ISynthViews() = default;
    // A new preset-name field; null if none can be made.
    virtual IPresetNameField* createPresetNameField() = 0;
    // A new output meter for the request's rectangle and images; null without both images.
    virtual IOutputMeter* createOutputMeter(const EditorMessage& request) = 0;
};
