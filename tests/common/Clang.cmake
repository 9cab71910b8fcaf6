# The sanitizer builds (fuzz targets, ThreadSanitizer test) compile the processor's code and JUCE
# again with clang in a project of their own. copperhaze_find_clang finds clang or stops with what
# to do instead ("<needs> clang: ..."; <option> turns the build off), and sets
# COPPERHAZE_CLANG_PROJECT_ARGS: what such a project is configured with besides its build type.
function(copperhaze_find_clang needs option)
    find_program(COPPERHAZE_CLANG NAMES clang-14 clang)
    find_program(COPPERHAZE_CLANGXX NAMES clang++-14 clang++)

    if(NOT COPPERHAZE_CLANG OR NOT COPPERHAZE_CLANGXX)
        message(FATAL_ERROR "${needs} clang: run scripts/setup.sh, or configure with -D${option}=OFF.")
    endif()

    set(COPPERHAZE_CLANG_PROJECT_ARGS
        "-DCMAKE_C_COMPILER=${COPPERHAZE_CLANG}"
        "-DCMAKE_CXX_COMPILER=${COPPERHAZE_CLANGXX}"
        "-DCOPPERHAZE_ROOT=${PROJECT_SOURCE_DIR}"
        "-DCOPPERHAZE_JUCE_MODULES_DIR=${COPPERHAZE_JUCE_MODULES_DIR}"
        "-DCOPPERHAZE_JUCE_CMAKE_DIR=${COPPERHAZE_JUCE_CMAKE_DIR}"
        PARENT_SCOPE)
endfunction()
