#pragma once

namespace korvane::test
{

// Xlib's default handler ends the process on any protocol error. JUCE installs one that ignores
// them only in a standalone application, and its windows count on it (it sets properties a
// window manager would have named); a host test gives JUCE the same handler, and prints the
// other errors so that a real fault would still show.
void tolerateXlibErrors();

} // namespace korvane::test
