# Windows resources of the two programs, compiled by windres: one manifest each (execution
# level per program, Common-Controls 6), the icon groups IDI_ICON1 and IDI_ICON2 made from our
# app icon (tools/artwork/make_app_ico.py), and one version block. The programs are plain
# executables, so JUCE adds no resource file (and no second version block) of its own.
function(verkano_add_launcher_resources target name identity level)
    set(LAUNCHER_RC_NAME "${name}")
    set(LAUNCHER_RC_IDENTITY "${identity}")
    set(LAUNCHER_RC_LEVEL "${level}")
    set(LAUNCHER_RC_VERSION "1.0.0")
    set(LAUNCHER_RC_VERSION_NUMBERS "1,0,0,0")
    set(LAUNCHER_RC_ICON "${PROJECT_SOURCE_DIR}/resources/windows/app_icon.ico")
    set(LAUNCHER_RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${identity}.manifest")

    configure_file("${CMAKE_CURRENT_LIST_DIR}/Launcher.manifest.in" "${LAUNCHER_RC_MANIFEST}" @ONLY)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/Launcher.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/${identity}.rc" @ONLY)
    target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${identity}.rc")
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${identity}.rc" PROPERTIES
        OBJECT_DEPENDS "${LAUNCHER_RC_ICON};${LAUNCHER_RC_MANIFEST}")
    target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
endfunction()

verkano_add_launcher_resources(verkano_launcher "Verkano Launcher" "Launcher" "asInvoker")
verkano_add_launcher_resources(verkano_installer "Verkano Windows Installer" "Installer" "requireAdministrator")
