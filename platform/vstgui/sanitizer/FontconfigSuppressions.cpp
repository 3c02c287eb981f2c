// What the sanitizers must not report of fontconfig, which pango and cairo use for fonts. Every
// program that may draw text links it as an object library (a static one would drop it); the
// sanitizer runtimes ask the program for these lists.

// Fontconfig keeps its configuration and the patterns of the fonts it matched for the life of
// the process and never frees them: the leak checker would report them at exit.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Pango starts fontconfig on a thread of its own while the first layout waits for it; the two
// meet inside fontconfig, whose own synchronisation the thread checker cannot see.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n";
}
