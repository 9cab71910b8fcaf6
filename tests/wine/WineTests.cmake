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

# The standalone program as a user starts and closes it.
add_test(NAME standalone_program_wine
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/standalone-exe.sh" "$<TARGET_FILE:Copperhaze_Standalone>")
set_tests_properties(standalone_program_wine PROPERTIES LABELS windows TIMEOUT 300)

# The online tests under Wine: the loopback web server and the installer stand-ins, made once
# around the whole run (tests/wine/online-fixture.sh). A program calls this after its tests are
# discovered; it finds the folder through COPPERHAZE_WINE_ONLINE_FIXTURE.
set(COPPERHAZE_WINE_ONLINE_FIXTURE "${CMAKE_BINARY_DIR}/wine-online")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME wine_online_fixture_start
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/online-fixture.sh" start "${COPPERHAZE_WINE_ONLINE_FIXTURE}"
                 "${Python3_EXECUTABLE}" "$<TARGET_FILE:verkano_launcher_sibling_fixture>")
add_test(NAME wine_online_fixture_stop
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/online-fixture.sh" stop "${COPPERHAZE_WINE_ONLINE_FIXTURE}")
set_tests_properties(wine_online_fixture_start PROPERTIES FIXTURES_SETUP wine_online LABELS windows)
set_tests_properties(wine_online_fixture_stop PROPERTIES FIXTURES_CLEANUP wine_online LABELS windows)

function(copperhaze_use_wine_online_fixture target)
    copperhaze_wine_path(folder "${COPPERHAZE_WINE_ONLINE_FIXTURE}")
    target_sources(${target} PRIVATE ${COPPERHAZE_TEST_ONLINE_SUPPORT_SOURCES})
    target_compile_definitions(${target} PRIVATE COPPERHAZE_WINE_ONLINE_FIXTURE="${folder}")
    add_dependencies(${target} verkano_launcher_sibling_fixture)
    set_property(TEST ${target}.wine_run APPEND PROPERTY FIXTURES_REQUIRED wine_online)
endfunction()
