// Fontconfig keeps its configuration and matched font patterns for the life of the process;
// under AddressSanitizer the leak checker would report them at exit and fail the tool once a
// description draws text. The sanitizer runtime asks the program for this list.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
