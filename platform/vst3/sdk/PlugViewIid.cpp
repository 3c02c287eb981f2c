// The SDK copy on this machine declares the plug-in view interface but defines its id nowhere,
// while its edit controller refers to it: every program linking the edit controller needs it.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg
{
DEF_CLASS_IID(IPlugView)
}
