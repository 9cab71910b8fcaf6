# A target's own sources are compiled eight at a time as one translation unit: each source's own
# code is small, while what it instantiates from JUCE (and GoogleTest, in the tests) would be
# parsed and compiled again for every file. Only sources under the given folders of the project
# are grouped (JUCE's module sources and generated sources stay as they are). Two kinds stay
# apart: those that include Xlib or windows.h, whose macros (None, Status, near...) break other
# files, and those that compile a single-header library's implementation, which a grouped file
# that includes the same header earlier would leave out.
#
#   copperhaze_unity_build(TARGET FOLDER...)
#
# FOLDER is relative to the project's root (COPPERHAZE_ROOT in the sanitizer builds' projects).
function(copperhaze_unity_build target)
    list(JOIN ARGN "|" folders)
    set(root "${PROJECT_SOURCE_DIR}")
    if(DEFINED COPPERHAZE_ROOT)
        set(root "${COPPERHAZE_ROOT}")
    endif()
    get_target_property(sources ${target} SOURCES)
    set(count 0)
    foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT path MATCHES "^${root}/(${folders})/.*\\.cpp$")
            continue()
        endif()
        file(STRINGS "${path}" apart REGEX "#include <(X11/|[Ww]indows\\.h)|#define [A-Z0-9_]+_IMPLEMENTATION")
        if(NOT apart)
            math(EXPR group "${count} / 8")
            set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                                        PROPERTIES UNITY_GROUP "${target}_${group}")
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
