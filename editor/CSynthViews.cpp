/*
 * Creates views the caller must end with release(); the meter can come back null.
 */
#include "editor/CSynthViews.h"

#include "editor/COutputMeter.h"
#include "editor/CPresetNameField.h"

IPresetNameField* CSynthViews::createPresetNameField()
{
    return new CPresetNameField;
}

IOutputMeter* CSynthViews::createOutputMeter(const EditorMessage& request)
{
    return COutputMeter::create(request);
}
