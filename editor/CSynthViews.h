#pragma once

#include "synth/ISynthViews.h"

// The editor's views for the synth: the preset-name field and the output meters, on the view
// toolkit. It holds no state, so one serves every synth. UI thread only.
class CSynthViews final : public ISynthViews
{
public:
    IPresetNameField* createPresetNameField() override;
    IOutputMeter* createOutputMeter(const EditorMessage& request) override;
};
