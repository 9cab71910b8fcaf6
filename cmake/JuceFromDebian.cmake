# Builds against Debian's JUCE module sources without touching them: the modules are copied
# into the build tree, the maker's changes in juce_changes/ are applied there, and every module
# is added from that one copy so that headers never mix.

set(COPPERHAZE_JUCE_MODULES_SOURCE "/usr/share/juce/modules" CACHE PATH "Debian's JUCE module sources")
set(COPPERHAZE_JUCE_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "Debian's JUCE CMake helpers")
set(COPPERHAZE_JUCEAIDE "/usr/lib/x86_64-linux-gnu/juce/juceaide" CACHE FILEPATH "Debian's prebuilt juceaide")

foreach(required IN ITEMS "${COPPERHAZE_JUCE_MODULES_SOURCE}/juce_core/juce_core.h"
                          "${COPPERHAZE_JUCE_CMAKE_DIR}/JUCEUtils.cmake" "${COPPERHAZE_JUCEAIDE}")
    if(NOT EXISTS "${required}")
        message(FATAL_ERROR "JUCE is missing (${required}). Run scripts/setup.sh first.")
    endif()
endforeach()

set(COPPERHAZE_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce/modules")

file(GLOB _juce_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/juce_changes/*.patch")
list(SORT _juce_patches)

# The copy is redone only when the patches or the source folder change.
set(_juce_stamp_text "${COPPERHAZE_JUCE_MODULES_SOURCE}")
foreach(_patch IN LISTS _juce_patches)
    file(SHA256 "${_patch}" _hash)
    string(APPEND _juce_stamp_text ";${_patch}=${_hash}")
endforeach()
set(_juce_stamp "${CMAKE_BINARY_DIR}/juce/patched.stamp")
set(_old_stamp_text "")
if(EXISTS "${_juce_stamp}")
    file(READ "${_juce_stamp}" _old_stamp_text)
endif()

if(NOT _old_stamp_text STREQUAL _juce_stamp_text)
    find_program(PATCH_EXECUTABLE patch REQUIRED)
    file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/juce")
    file(COPY "${COPPERHAZE_JUCE_MODULES_SOURCE}/" DESTINATION "${COPPERHAZE_JUCE_MODULES_DIR}")
    foreach(_patch IN LISTS _juce_patches)
        execute_process(COMMAND "${PATCH_EXECUTABLE}" -p1 --forward --batch --no-backup-if-mismatch
                                -d "${COPPERHAZE_JUCE_MODULES_DIR}" -i "${_patch}"
                        RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
        if(NOT _result EQUAL 0)
            file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce")
            message(FATAL_ERROR "The JUCE change ${_patch} does not apply to ${COPPERHAZE_JUCE_MODULES_SOURCE}:\n${_out}${_err}")
        endif()
        message(STATUS "Applied JUCE change ${_patch}")
    endforeach()
    file(WRITE "${_juce_stamp}" "${_juce_stamp_text}")
endif()

include("${COPPERHAZE_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${COPPERHAZE_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${COPPERHAZE_JUCEAIDE}")
endif()

set(JUCE_MODULES_DIR "${COPPERHAZE_JUCE_MODULES_DIR}" CACHE INTERNAL "The path to JUCE modules")

foreach(_module IN ITEMS juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
                         juce_gui_extra juce_opengl juce_audio_basics juce_audio_devices
                         juce_audio_formats juce_audio_processors juce_audio_utils juce_dsp
                         juce_audio_plugin_client juce_cryptography)
    juce_add_module("${COPPERHAZE_JUCE_MODULES_DIR}/${_module}" ALIAS_NAMESPACE juce)
endforeach()
