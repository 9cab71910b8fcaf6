# One header per platform facility; the implementation is picked for the system being built.
if(WIN32)
    set(_platform_dir "${CMAKE_CURRENT_LIST_DIR}/windows")
else()
    set(_platform_dir "${CMAKE_CURRENT_LIST_DIR}/linux")
endif()

set(COPPERHAZE_PLATFORM_SOURCES
    "${_platform_dir}/SpecialFolders.cpp"
    "${_platform_dir}/ThreadYield.cpp")
