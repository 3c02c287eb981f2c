# The VST 3 SDK as Debian ships it inside its JUCE modules (juce-modules-source-data).
set(VST3_SDK_ROOT "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST 3 SDK (pluginterfaces, base, public.sdk)")
if(NOT EXISTS "${VST3_SDK_ROOT}/pluginterfaces/base/funknown.h")
  message(FATAL_ERROR "VST 3 SDK not found at ${VST3_SDK_ROOT}; install juce-modules-source-data "
                      "or pass -DVST3_SDK_ROOT=")
endif()

set(_sdk "${VST3_SDK_ROOT}")
add_library(vst3sdk STATIC
  ${_sdk}/base/source/baseiids.cpp
  ${_sdk}/base/source/fbuffer.cpp
  ${_sdk}/base/source/fdebug.cpp
  ${_sdk}/base/source/fobject.cpp
  ${_sdk}/base/source/fstreamer.cpp
  ${_sdk}/base/source/fstring.cpp
  ${_sdk}/base/source/updatehandler.cpp
  ${_sdk}/base/thread/source/flock.cpp
  ${_sdk}/pluginterfaces/base/conststringtable.cpp
  ${_sdk}/pluginterfaces/base/coreiids.cpp
  ${_sdk}/pluginterfaces/base/funknown.cpp
  ${_sdk}/pluginterfaces/base/ustring.cpp
  ${_sdk}/public.sdk/source/common/memorystream.cpp
  ${_sdk}/public.sdk/source/common/pluginview.cpp
  ${_sdk}/public.sdk/source/vst/vstbus.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponent.cpp
  ${_sdk}/public.sdk/source/vst/vstcomponentbase.cpp
  ${_sdk}/public.sdk/source/vst/vsteditcontroller.cpp
  ${_sdk}/public.sdk/source/vst/vstinitiids.cpp
  ${_sdk}/public.sdk/source/vst/vstparameters.cpp
  ${_sdk}/public.sdk/source/vst/vstpresetfile.cpp
  # Ours: an interface id this copy of the SDK uses but does not define.
  ${PROJECT_SOURCE_DIR}/platform/vst3/sdk/PlugViewIid.cpp
)
target_include_directories(vst3sdk SYSTEM PUBLIC ${_sdk})
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(vst3sdk PUBLIC DEVELOPMENT=1)
else()
  target_compile_definitions(vst3sdk PUBLIC RELEASE=1 NDEBUG)
endif()
# The SDK is third-party code: build it as it is, without our warning policy.
target_compile_options(vst3sdk PRIVATE -w)
find_package(Threads REQUIRED)
target_link_libraries(vst3sdk PUBLIC Threads::Threads korvane::dl)
