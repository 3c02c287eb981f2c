# The Linux VST 3 bundle: Korvane.vst3/Contents/<arch>-linux/Korvane.so, with Contents/Resources
# for the editor's files. The same module is the VST 2.4 plug-in (VSTPluginMain). The module
# entry points are compiled into the module itself (nothing references them, so a static library
# would drop them); they reach the factory in korvane_plugin.
set(KORVANE_BUNDLE_DIR ${PROJECT_BINARY_DIR}/Korvane.vst3)
set(KORVANE_BUNDLE_ARCH "${CMAKE_SYSTEM_PROCESSOR}-linux")

option(KORVANE_USER_INSTALL
       "cmake --install puts the plug-in into ~/.vst3 instead of <prefix>/lib/vst3" OFF)

add_library(Korvane MODULE
  ${PROJECT_SOURCE_DIR}/platform/vst3/entry/ModuleEntry.cpp
  ${PROJECT_SOURCE_DIR}/plugin/entry/KorvaneEntry.cpp
)
target_link_libraries(Korvane PRIVATE korvane_plugin)
korvane_warnings(Korvane)
set_target_properties(Korvane PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${KORVANE_BUNDLE_DIR}/Contents/${KORVANE_BUNDLE_ARCH})
# The module stays loaded once a host has loaded it: the toolkit's libraries (glib under
# pango and cairo) keep thread-local destructors and global state that must not be unmapped
# while a host runs, and the synth's bank worker is a thread of ours.
target_link_options(Korvane PRIVATE -Wl,--no-undefined -Wl,-z,nodelete)
# Hidden visibility covers our code; the linker script also hides what the C++ runtime's
# templates and the SDK would otherwise export, so two plug-ins never bind to each other.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_exports_map ${PROJECT_SOURCE_DIR}/cmake/ModuleExports.map)
  target_link_options(Korvane PRIVATE "LINKER:--version-script=${_exports_map}")
  set_property(TARGET Korvane APPEND PROPERTY LINK_DEPENDS ${_exports_map})
endif()
add_custom_command(TARGET Korvane POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_BUNDLE_DIR}/Contents/Resources)

# The editor's description and the images korvane-art draws for it, made with the bundle so
# no picture is kept in the sources.
set(KORVANE_BUNDLE_RESOURCES ${KORVANE_BUNDLE_DIR}/Contents/Resources)
set(_uidesc ${PROJECT_SOURCE_DIR}/resources/Marlix.uidesc)
set(_art_stamp ${PROJECT_BINARY_DIR}/korvane-resources.stamp)
add_custom_command(OUTPUT ${_art_stamp}
  COMMAND korvane-art --uidesc ${_uidesc} --output ${KORVANE_BUNDLE_RESOURCES}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_uidesc} ${KORVANE_BUNDLE_RESOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${_art_stamp}
  DEPENDS korvane-art ${_uidesc}
  COMMENT "Drawing the editor's images into Korvane.vst3/Contents/Resources"
  VERBATIM)
# The module description hosts scan without loading the module, from the same factory.
set(_moduleinfo ${KORVANE_BUNDLE_RESOURCES}/moduleinfo.json)
add_custom_command(OUTPUT ${_moduleinfo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_BUNDLE_RESOURCES}
  COMMAND korvane-moduleinfo --version ${PROJECT_VERSION} --output ${_moduleinfo}
  DEPENDS korvane-moduleinfo
  COMMENT "Writing Korvane.vst3/Contents/Resources/moduleinfo.json"
  VERBATIM)
add_custom_target(korvane_resources DEPENDS ${_art_stamp} ${_moduleinfo})
add_dependencies(Korvane korvane_resources)

# Where Linux hosts look for VST 3 bundles; the user folder is that of whoever configures.
if(KORVANE_USER_INSTALL)
  set(KORVANE_VST3_INSTALL_DIR "$ENV{HOME}/.vst3")
else()
  set(KORVANE_VST3_INSTALL_DIR "lib/vst3")
endif()
set(_bundle_dest ${KORVANE_VST3_INSTALL_DIR}/Korvane.vst3/Contents)
install(TARGETS Korvane LIBRARY DESTINATION ${_bundle_dest}/${KORVANE_BUNDLE_ARCH})
install(DIRECTORY ${KORVANE_BUNDLE_DIR}/Contents/Resources DESTINATION ${_bundle_dest}
        USE_SOURCE_PERMISSIONS OPTIONAL)

# VST 2 hosts on Linux look for modules in ~/.vst (one user), /usr/lib/vst and /usr/local/lib/vst
# (everyone); the same module serves them through VSTPluginMain. What is installed there is a
# symbolic link to the module inside the VST 3 bundle: one binary, and the editor still finds
# its resources in the bundle (it resolves the link).
option(KORVANE_INSTALL_VST2
       "cmake --install also links Korvane.so into the folder VST 2 hosts scan" ON)
if(KORVANE_INSTALL_VST2)
  if(KORVANE_USER_INSTALL)
    set(KORVANE_VST2_INSTALL_DIR "$ENV{HOME}/.vst")
  else()
    set(KORVANE_VST2_INSTALL_DIR "lib/vst")
  endif()
  install(CODE "
    set(_vst2_dir \"${KORVANE_VST2_INSTALL_DIR}\")
    set(_vst3_module \"${_bundle_dest}/${KORVANE_BUNDLE_ARCH}/Korvane.so\")
    foreach(_path _vst2_dir _vst3_module)
      if(NOT IS_ABSOLUTE \"\${\${_path}}\")
        set(\${_path} \"\${CMAKE_INSTALL_PREFIX}/\${\${_path}}\")
      endif()
    endforeach()
    file(RELATIVE_PATH _target \"\${_vst2_dir}\" \"\${_vst3_module}\")
    set(_link \"\$ENV{DESTDIR}\${_vst2_dir}/Korvane.so\")
    message(STATUS \"Installing: \${_link} -> \${_target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${_vst2_dir}\")
    file(REMOVE \"\${_link}\")
    file(CREATE_LINK \"\${_target}\" \"\${_link}\" SYMBOLIC)
  ")
endif()
