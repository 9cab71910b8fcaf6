# One header per platform facility; the implementation is picked for the system being built.
# Only what JUCE does not already do lives here.
if(WIN32)
    set(_platform_dir "${CMAKE_CURRENT_LIST_DIR}/windows")
else()
    set(_platform_dir "${CMAKE_CURRENT_LIST_DIR}/linux")
endif()

set(COPPERHAZE_PLATFORM_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/ConfigFolder.h"
    "${CMAKE_CURRENT_LIST_DIR}/FolderOpener.h"
    "${CMAKE_CURRENT_LIST_DIR}/FreedMemory.h"
    "${CMAKE_CURRENT_LIST_DIR}/InstallerLauncher.h"
    "${CMAKE_CURRENT_LIST_DIR}/QuitSignals.h"
    "${CMAKE_CURRENT_LIST_DIR}/RegularFile.h"
    "${_platform_dir}/ConfigFolder.cpp"
    "${_platform_dir}/FolderOpener.cpp"
    "${_platform_dir}/FreedMemory.cpp"
    "${_platform_dir}/InstallerLauncher.cpp"
    "${_platform_dir}/QuitSignals.cpp"
    "${_platform_dir}/RegularFile.cpp")
