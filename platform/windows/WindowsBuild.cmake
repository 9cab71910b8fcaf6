# Windows-only settings of the plug-in libraries (cross-built with
# cmake/toolchains/x86_64-w64-mingw32.cmake): the version block and stripped binaries. The
# static runtime linking comes from the toolchain file.

function(copperhaze_add_windows_version_block shared_target)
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

    set(rc_file "${CMAKE_BINARY_DIR}/windows/${shared_target}VersionInfo.rc")
    configure_file("${PROJECT_SOURCE_DIR}/platform/windows/VersionInfo.rc.in" "${rc_file}" @ONLY)
    set(${shared_target}_VERSION_RC "${rc_file}" PARENT_SCOPE)
endfunction()

copperhaze_add_windows_version_block(Copperhaze)

foreach(_format_target IN ITEMS Copperhaze_VST3 Copperhaze_VST)
    target_sources(${_format_target} PRIVATE "${Copperhaze_VERSION_RC}")
    target_link_options(${_format_target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
endforeach()
