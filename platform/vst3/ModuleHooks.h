#pragma once

// The module's exported C entry points and the hooks they call. Everything else in the module is
// hidden; only functions marked KORVANE_EXPORT leave it (and the linker script keeps the list).

#if defined(_WIN32)
#define KORVANE_EXPORT extern "C" __declspec(dllexport)
#else
#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Called by the module entry on the first nested entry and by the module exit on the last one;
// false makes the entry or exit fail. Defined once per module by the plug-in.
bool InitModule();
bool DeinitModule();
