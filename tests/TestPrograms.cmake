# How test programs are compiled. Their own speed hardly matters (the plug-in code they test keeps
# its full optimisation, compiled once in the shared-code target), the build's time does:
# - test code and the test host's own JUCE are compiled with -O1 instead of -O3;
# - each test program parses GoogleTest and the JUCE modules it uses once, as a precompiled header;
# - its test sources are compiled eight to a translation unit (cmake/UnityBuild.cmake).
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
    copperhaze_unity_build(${target} "tests")
endfunction()
