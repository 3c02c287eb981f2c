#pragma once

namespace Steinberg
{
class IPlugView;
}
namespace Deva2DEV3
{
class Processor;
}

// The processor's editor view (its registered view factory): null without a plug-in or when the
// plug-in has no editor; the plug-in's own editor in a CMarlixCustomView when it asks for one;
// otherwise a VST3EditorKiv on "Marlix.uidesc", template "Editor". One reference for the host.
Steinberg::IPlugView* createEditorView(Deva2DEV3::Processor& processor);
