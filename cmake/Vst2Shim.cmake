# VST2 builds on Debian's free FST headers (GPL-3.0-or-later). JUCE includes the VST2 interface
# as pluginterfaces/vst2.x/...; this generates a small folder that maps those includes onto FST,
# plus our own declarations of the few records FST lacks.

set(COPPERHAZE_FST_HEADER "/usr/include/pluginterfaces/fst/fst.h" CACHE FILEPATH "Debian's fst.h")
if(NOT EXISTS "${COPPERHAZE_FST_HEADER}")
    message(FATAL_ERROR "fst.h is missing (${COPPERHAZE_FST_HEADER}). Run scripts/setup.sh first.")
endif()

set(COPPERHAZE_VST2_SHIM_DIR "${CMAKE_BINARY_DIR}/vst2shim")
set(_shim "${COPPERHAZE_VST2_SHIM_DIR}/pluginterfaces/vst2.x")
file(MAKE_DIRECTORY "${_shim}")

# FST declares the speaker array without a size; JUCE's VST2 host code fills eight entries in
# place, so the copy used here gives the array its eight entries.
file(READ "${COPPERHAZE_FST_HEADER}" _fst)
string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" _fst_sized "${_fst}")
if(_fst_sized STREQUAL _fst)
    message(FATAL_ERROR "Unexpected fst.h: the speaker array declaration was not found")
endif()
# FST gives a few opcodes it has not pinned down placeholder numbers. Two of them matter to
# every host: the bypass switch and the tail size, whose numbers in the VST2 interface are 44 and
# 52. Without them a host's bypass request would never reach the plug-in.
foreach(_opcode IN ITEMS "SetBypass=44" "GetTailSize=52")
    string(REPLACE "=" ";" _pair "${_opcode}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _number)
    set(_before "${_fst_sized}")
    string(REPLACE "FST_EFFECT_OPCODE_UNKNOWN(${_name})," "FST_EFFECT_OPCODE(${_name}, ${_number})," _fst_sized "${_fst_sized}")
    if(_fst_sized STREQUAL _before)
        message(FATAL_ERROR "Unexpected fst.h: the opcode ${_name} was not found")
    endif()
endforeach()

file(CONFIGURE OUTPUT "${_shim}/fst.h" CONTENT "${_fst_sized}" @ONLY)

foreach(_header IN ITEMS aeffect.h aeffectx.h vstfxstore.h)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/vst2shim/${_header}" "${_shim}/${_header}" COPYONLY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${COPPERHAZE_FST_HEADER}")

juce_set_vst2_sdk_path("${COPPERHAZE_VST2_SHIM_DIR}")
