# How test programs are compiled. Their own speed hardly matters (the plug-in code they test keeps
# its full optimisation, compiled once in the shared-code target), the build's time does:
# - test code and the test host's own JUCE are compiled with -O1 instead of -O3;
# - each test program parses GoogleTest and the JUCE modules it uses once, as a precompiled header;
# - its test sources are compiled eight to a translation unit (copperhaze_unity_build below).
#
#   copperhaze_configure_test_program(TARGET JUCE_MODULES module...)
#
# Call it after the target's other target_link_libraries calls: the -O1 must come last.

add_library(copperhaze_test_build_flags INTERFACE)
target_compile_options(copperhaze_test_build_flags INTERFACE
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>>:-O1>")

function(copperhaze_configure_test_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "JUCE_MODULES")
    target_link_libraries(${target} PRIVATE copperhaze_test_build_flags)
    copperhaze_precompile_juce_headers(${target} HEADERS <gtest/gtest.h> MODULES ${arg_JUCE_MODULES})
    copperhaze_unity_build(${target})
endfunction()

# Test sources are compiled eight at a time as one translation unit: each test file's own code is
# small, while what it instantiates from JUCE and GoogleTest would be compiled again for every
# file. Only the program's own test sources are grouped (JUCE's module sources stay as they are),
# and those that include Xlib or windows.h stay apart: their macros (None, Status, near...) break
# other files.
function(copperhaze_unity_build target)
    get_target_property(sources ${target} SOURCES)
    set(count 0)
    foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT path MATCHES "^${PROJECT_SOURCE_DIR}/tests/.*\\.cpp$")
            continue()
        endif()
        file(STRINGS "${path}" system_headers REGEX "#include <(X11/|[Ww]indows\\.h)")
        if(NOT system_headers)
            math(EXPR group "${count} / 8")
            set_source_files_properties("${path}" PROPERTIES UNITY_GROUP "tests_${group}")
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
