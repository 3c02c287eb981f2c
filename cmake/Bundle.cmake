# The Linux VST 3 bundle: Korvane.vst3/Contents/x86_64-linux/Korvane.so. The module entry
# points and the factory are compiled into the module itself (nothing references them, so a
# static library would drop them).
set(KORVANE_BUNDLE_DIR ${PROJECT_BINARY_DIR}/Korvane.vst3)
file(GLOB bundle_entry_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/platform/vst3/entry/*.cpp
     ${PROJECT_SOURCE_DIR}/frame/vst3/entry/*.cpp)
if(TARGET korvane_vst3frame AND bundle_entry_sources)
  add_library(Korvane MODULE ${bundle_entry_sources})
  target_link_libraries(Korvane PRIVATE korvane_vst3frame)
  korvane_warnings(Korvane)
  set_target_properties(Korvane PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${KORVANE_BUNDLE_DIR}/Contents/x86_64-linux)
  target_link_options(Korvane PRIVATE -Wl,--no-undefined)
  add_custom_command(TARGET Korvane POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_BUNDLE_DIR}/Contents/Resources)
endif()
