# Test programs of the Windows cross-build. They run under Wine (tests/wine/wine-run.sh), in one
# fresh prefix per test run; each program points the user's folders at a fresh folder of its own,
# which stands in for the fresh HOME each Linux test process gets. GoogleTest is built from
# Debian's source package, as Debian ships no MinGW build of it.

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")

set(COPPERHAZE_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "Debian's GoogleTest sources")
if(NOT EXISTS "${COPPERHAZE_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources are missing (${COPPERHAZE_GOOGLETEST_SOURCE}). Run scripts/setup.sh first.")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${COPPERHAZE_GOOGLETEST_SOURCE}/googletest" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
endif()

# The Linux build's host tests leave their processed audio and saved states there; the Windows
# host tests compare against them.
set(COPPERHAZE_LINUX_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "Linux build folder whose host-test output the Windows host tests compare with")

# Paths as the Windows programs under Wine see them: Wine maps the build machine's / to drive Z:.
function(copperhaze_wine_path out_var unix_path)
    set(${out_var} "Z:${unix_path}" PARENT_SCOPE)
endfunction()

# The binaries must import system DLLs only and export exactly the plug-in entry points.
add_test(NAME windows_binaries
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/check-binaries.sh" "${CMAKE_OBJDUMP}"
                 "$<TARGET_FILE:Copperhaze_VST3>" "GetPluginFactory InitDll ExitDll"
                 "$<TARGET_FILE:Copperhaze_VST>" "VSTPluginMain")
set_tests_properties(windows_binaries PROPERTIES LABELS windows)

# A Windows GoogleTest program runs once as a whole under Wine (its "<target>.wine_run" test, a
# fixture), and every case is a CTest test of its own that reports the case from that run's XML
# report (split into one file per case): the cases pass and fail one by one as on Linux, but
# Wine starts once per program.
function(copperhaze_discover_wine_tests target label)
    set(results "${CMAKE_BINARY_DIR}/wine-results/${target}")
    add_test(NAME ${target}.wine_run
             COMMAND "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-gtest-program.sh" "${results}"
                     "$<TARGET_FILE:${target}>")
    set_tests_properties(${target}.wine_run PROPERTIES
        LABELS ${label} FIXTURES_SETUP ${target}.results TIMEOUT 3600)

    set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest-case.sh;${results}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS ${label} FIXTURES_REQUIRED ${target}.results)
endfunction()
