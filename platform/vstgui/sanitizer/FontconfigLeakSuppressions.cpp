// Fontconfig keeps its configuration and the patterns of the fonts it matched (for pango and
// cairo) for the life of the process and never frees them; under AddressSanitizer the leak
// checker would report them at exit. The sanitizer runtime asks the program for this list, so
// every program that may draw text compiles this file in (a static library would drop it).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
