// What the sanitizers must not report of fontconfig, which pango and cairo use for fonts. Every
// program that may draw text links it as an object library (a static one would drop it); the
// sanitizer runtimes ask the program for these lists.

// Fontconfig keeps its configuration and the patterns of the fonts it matched for the life of
// the process and never frees them: the leak checker would report them at exit.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Pango matches a new font's pattern on a worker thread, where fontconfig copies the pattern's
// strings, and hands the result over under glib's own locks, which the thread checker cannot
// see. (Fontconfig itself starts on the thread that first draws text: see fontMap.)
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions()
{
    return "race:FcValueSave\n";
}
