# Embedded resource table, generated at build time from resources/resources.json.
#
#   include(tools/restable/ResourceTable.cmake)
#   copperhaze_add_resource_table(<target>)
#
# Called once, for the shared-code target: it creates the static library `copperhaze_resources`
# from the generated source and links the target to it. Whatever links the target also sees
# resource_table.h and the generated cmn/ui/ResourceIds.h (the named ids, cmn::ResId::...).
# Both are regenerated when the manifest, the generator or any listed file changes.

include_guard(GLOBAL)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(COPPERHAZE_RESTABLE_DIR "${CMAKE_CURRENT_LIST_DIR}")
get_filename_component(COPPERHAZE_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}/../../resources" ABSOLUTE)
set(COPPERHAZE_RESOURCE_MANIFEST "${COPPERHAZE_RESOURCES_DIR}/resources.json")

function(copperhaze_add_resource_table target)
    if(TARGET copperhaze_resources)
        message(FATAL_ERROR "The resource table is already part of the build; link copperhaze_resources instead.")
    endif()

    set(script "${COPPERHAZE_RESTABLE_DIR}/make_resource_table.py")
    set(generated "${CMAKE_BINARY_DIR}/generated/restable")
    set(source "${generated}/ResourceTable.cpp")
    set(header "${generated}/cmn/ui/ResourceIds.h")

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
        OUTPUT "${source}" "${header}"
        COMMAND "${Python3_EXECUTABLE}" "${script}"
                --manifest "${COPPERHAZE_RESOURCE_MANIFEST}" --output "${source}" --header "${header}"
        DEPENDS "${script}" "${COPPERHAZE_RESOURCE_MANIFEST}" ${inputs}
        COMMENT "Generating the embedded resource table"
        VERBATIM)

    add_library(copperhaze_resources STATIC "${source}" "${header}" "${COPPERHAZE_RESTABLE_DIR}/resource_table.h")
    set_target_properties(copperhaze_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_features(copperhaze_resources PUBLIC cxx_std_17)
    target_include_directories(copperhaze_resources PUBLIC "${COPPERHAZE_RESTABLE_DIR}" "${generated}")

    target_link_libraries(${target} PUBLIC copperhaze_resources)
endfunction()
