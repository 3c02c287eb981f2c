# JUCE 7 as Debian ships it (juce-modules-source-data), built as a static library of only the
# modules a VST 3 host with a plug-in window needs. It is a test dependency: the sources stay in /usr/share.
set(JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "Folder of the JUCE 7 modules")
if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.h")
  message(FATAL_ERROR "JUCE modules not found at ${JUCE_MODULES_DIR}; install juce-modules-source-data "
                      "or pass -DJUCE_MODULES_DIR=")
endif()

# Dependency order; juce_audio_processors pulls in the GUI modules through its declaration.
set(_juce_modules
  juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
  juce_audio_basics juce_audio_processors)

set(_juce_sources)
set(_juce_available)
foreach(m IN LISTS _juce_modules)
  list(APPEND _juce_sources ${JUCE_MODULES_DIR}/${m}/${m}.cpp)
  list(APPEND _juce_available JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()

add_library(korvane_juce STATIC ${_juce_sources})
target_include_directories(korvane_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})
# JUCE's VST 3 hosting compiles its own copy of the SDK pieces it uses, from the same tree.
target_include_directories(korvane_juce SYSTEM PRIVATE
  ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
target_compile_definitions(korvane_juce PUBLIC
  ${_juce_available}
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_AU=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_ARA=0
  # The editor test pumps the message loop itself, as a host's modal loop does.
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  # Debian strips JUCE's bundled codec sources: use the system libraries.
  JUCE_INCLUDE_ZLIB_CODE=0
  "JUCE_ZLIB_INCLUDE_PATH=<zlib.h>"
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  # The plug-in window needs only core X11 (JUCE loads libX11 at run time); the extensions
  # would add build dependencies for nothing the tests look at.
  JUCE_USE_XRANDR=0
  JUCE_USE_XINERAMA=0
  JUCE_USE_XSHM=0
  JUCE_USE_XRENDER=0
  JUCE_USE_XCURSOR=0)
# Third-party code: built as it is, outside our warning policy. Unoptimised and without debug
# information: the host only moves buffers around (the plug-in's own code runs optimised in the
# bundle), and this halves the library's compile time.
target_compile_options(korvane_juce PRIVATE -w -O0 -g0)

find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)
add_library(korvane::rt INTERFACE IMPORTED)
set_property(TARGET korvane::rt PROPERTY IMPORTED_LIBNAME rt)
target_include_directories(korvane_juce SYSTEM PRIVATE ${FREETYPE_INCLUDE_DIRS})
target_link_libraries(korvane_juce PUBLIC
  Freetype::Freetype ZLIB::ZLIB PNG::PNG JPEG::JPEG Threads::Threads korvane::dl korvane::rt)
