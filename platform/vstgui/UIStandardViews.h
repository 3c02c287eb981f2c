#pragma once

#include "platform/vstgui/UIViewFactory.h"

#include <string>

// Creators for the toolkit's controls, registered under their class names ("CKnob",
// "CSlider", "CVuMeter"...), reading the attributes platform/vstgui/README.md lists. Values a
// creator cannot read are ignored: the control keeps its default.
namespace VSTGUI
{

// Bitmap paths are taken relative to resourceFolder and loaded through the factory's bitmap
// cache; a missing file gives the control an empty bitmap.
void registerStandardViews(UIViewFactory& factory, const std::string& resourceFolder);

} // namespace VSTGUI
