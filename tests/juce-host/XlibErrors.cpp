#include "XlibErrors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace korvane::test
{
namespace
{
int printError(Display*, XErrorEvent* event)
{
    // JUCE asks for window-manager atoms that only exist once a window manager runs.
    if (event->error_code == BadAtom && event->resourceid == None)
        return 0;
    std::fprintf(stderr, "X error %d on request %d.%d of resource 0x%lx\n",
                 static_cast<int>(event->error_code), static_cast<int>(event->request_code),
                 static_cast<int>(event->minor_code), event->resourceid);
    return 0;
}
} // namespace

void tolerateXlibErrors()
{
    XSetErrorHandler(printError);
}

} // namespace korvane::test
