# Embedded resource table, generated at build time from resources/resources.json.
#
#   include(tools/restable/ResourceTable.cmake)
#   copperhaze_add_resource_table(<target>)
#
# The first call creates the static library `copperhaze_resources` from the
# generated source (compiled once, however many targets use it); every call
# links the given target to it, which also brings resource_table.h onto the
# target's include path. The source is regenerated when the manifest, the
# generator or any listed file changes.

include_guard(GLOBAL)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(COPPERHAZE_RESTABLE_DIR "${CMAKE_CURRENT_LIST_DIR}")
get_filename_component(COPPERHAZE_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}/../../resources" ABSOLUTE)
set(COPPERHAZE_RESOURCE_MANIFEST "${COPPERHAZE_RESOURCES_DIR}/resources.json")

function(_copperhaze_make_resource_library)
    set(script "${COPPERHAZE_RESTABLE_DIR}/make_resource_table.py")
    set(output "${CMAKE_BINARY_DIR}/generated/restable/ResourceTable.cpp")

    # The manifest decides which files the table depends on; re-run CMake when it changes.
    execute_process(
        COMMAND "${Python3_EXECUTABLE}" "${script}" --manifest "${COPPERHAZE_RESOURCE_MANIFEST}" --list-inputs
        OUTPUT_VARIABLE inputs
        ERROR_VARIABLE error
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Resource manifest ${COPPERHAZE_RESOURCE_MANIFEST} is not usable:\n${error}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${COPPERHAZE_RESOURCE_MANIFEST}")

    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${Python3_EXECUTABLE}" "${script}"
                --manifest "${COPPERHAZE_RESOURCE_MANIFEST}" --output "${output}"
        DEPENDS "${script}" "${COPPERHAZE_RESOURCE_MANIFEST}" ${inputs}
        COMMENT "Generating the embedded resource table"
        VERBATIM)

    add_library(copperhaze_resources STATIC "${output}" "${COPPERHAZE_RESTABLE_DIR}/resource_table.h")
    set_target_properties(copperhaze_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_features(copperhaze_resources PUBLIC cxx_std_17)
    target_include_directories(copperhaze_resources PUBLIC "${COPPERHAZE_RESTABLE_DIR}")
endfunction()

function(copperhaze_add_resource_table target)
    if(NOT TARGET copperhaze_resources)
        _copperhaze_make_resource_library()
    endif()
    target_link_libraries(${target} PRIVATE copperhaze_resources)
endfunction()
