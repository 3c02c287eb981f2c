// A UI description file is outside input: it ships beside the binary, and a user or a broken
// install may replace it. Any bytes must parse or fail with a message, never crash; a failed
// parse leaves nothing behind, a successful one answers its look-ups.
#include "platform/vstgui/UIDescription.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VSTGUI::UIDescription description;
    const bool parsed =
        description.parseString(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed != description.lastError().empty() || (!parsed && !description.empty()))
        std::abort();
    for (const std::string& name : description.templateNames())
        if (!description.getTemplate(name))
            std::abort();
    VSTGUI::CColor colour;
    description.lookupColor("accent", colour);
    description.lookupControlTag("'prst'");
    return 0;
}
