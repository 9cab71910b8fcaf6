# Parsing JUCE's module headers takes most of the time of compiling a test source: a test program
# parses them once, as a precompiled header. (On Linux the shared code's own sources spend their
# time in optimisation instead, and loading the large header costs small sources more than it
# saves; with MinGW it pays there too.)
# JUCE's module sources include their module headers in their own way (native headers, settings
# first) and never take it.
#
#   copperhaze_precompile_juce_headers(TARGET [HEADERS header...] MODULES module...)

file(GLOB copperhaze_juce_module_sources
     "${COPPERHAZE_JUCE_MODULES_DIR}/*/*.cpp" "${COPPERHAZE_JUCE_MODULES_DIR}/*/*.mm")

function(copperhaze_precompile_juce_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;MODULES")

    set(headers ${arg_HEADERS})
    foreach(module IN LISTS arg_MODULES)
        list(APPEND headers "<${module}/${module}.h>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})

    set_source_files_properties(${copperhaze_juce_module_sources} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
