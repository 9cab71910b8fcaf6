# Windows-only settings of the plug-in libraries and the standalone program (cross-built with
# cmake/toolchains/x86_64-w64-mingw32.cmake): the version block, the program's icon and stripped
# binaries. The static runtime linking comes from the toolchain file.

#   copperhaze_add_windows_version_block(SHARED_TARGET OUTPUT_NAME FILETYPE [ICON file.ico])
# configures a resource file for a binary of the shared target (FILETYPE VFT_DLL or VFT_APP) and
# sets OUTPUT_NAME_VERSION_RC in the caller to its path.
function(copperhaze_add_windows_version_block shared_target output_name file_type)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "ICON" "")
    get_target_property(company ${shared_target} JUCE_COMPANY_NAME)
    get_target_property(product ${shared_target} JUCE_DESCRIPTION)
    get_target_property(copyright ${shared_target} JUCE_COMPANY_COPYRIGHT)
    get_target_property(version ${shared_target} JUCE_VERSION)

    string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" _matched "${version}")
    if(NOT _matched)
        message(FATAL_ERROR "The plug-in version '${version}' is not of the form major.minor.build")
    endif()
    set(COPPERHAZE_RC_VERSION "${version}")
    set(COPPERHAZE_RC_VERSION_NUMBERS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
    foreach(_field IN ITEMS company product copyright)
        string(REPLACE "\"" "\"\"" _escaped "${${_field}}")
        string(TOUPPER "${_field}" _upper)
        set(COPPERHAZE_RC_${_upper} "${_escaped}")
    endforeach()

    set(COPPERHAZE_RC_FILETYPE "${file_type}")
    set(COPPERHAZE_RC_ICON_LINE "")
    if(arg_ICON)
        # The first icon group is the one Explorer shows for the program.
        set(COPPERHAZE_RC_ICON_LINE "1 ICON \"${arg_ICON}\"")
    endif()

    set(rc_file "${CMAKE_BINARY_DIR}/windows/${output_name}VersionInfo.rc")
    configure_file("${PROJECT_SOURCE_DIR}/platform/windows/VersionInfo.rc.in" "${rc_file}" @ONLY)
    set(${output_name}_VERSION_RC "${rc_file}" PARENT_SCOPE)
endfunction()

copperhaze_add_windows_version_block(Copperhaze Copperhaze VFT_DLL)

foreach(_format_target IN ITEMS Copperhaze_VST3 Copperhaze_VST)
    target_sources(${_format_target} PRIVATE "${Copperhaze_VERSION_RC}")
    target_link_options(${_format_target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
endforeach()

# The standalone program: its icon made from the embedded application icon by JUCE's own tool
# (sizes 16 to 256 pixels), our version block in place of the resource file JUCE adds.
set(_standalone_icon "${CMAKE_BINARY_DIR}/windows/Copperhaze.ico")
set(_icon_source "${PROJECT_SOURCE_DIR}/resources/images/009_app_icon.png")
if(NOT EXISTS "${_standalone_icon}" OR "${_icon_source}" IS_NEWER_THAN "${_standalone_icon}")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/windows")
    execute_process(COMMAND "${COPPERHAZE_JUCEAIDE}" winicon "${_standalone_icon}" "${_icon_source}"
                    RESULT_VARIABLE _icon_result OUTPUT_VARIABLE _icon_output ERROR_VARIABLE _icon_output)
    if(_icon_result)
        message(FATAL_ERROR "Making the standalone program's icon failed:\n${_icon_output}")
    endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_icon_source}")

copperhaze_add_windows_version_block(Copperhaze CopperhazeStandalone VFT_APP ICON "${_standalone_icon}")
get_target_property(_standalone_sources Copperhaze_Standalone SOURCES)
list(FILTER _standalone_sources EXCLUDE REGEX "/resources\\.rc$")
set_target_properties(Copperhaze_Standalone PROPERTIES SOURCES "${_standalone_sources}")
target_sources(Copperhaze_Standalone PRIVATE "${CopperhazeStandalone_VERSION_RC}")
target_link_options(Copperhaze_Standalone PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
