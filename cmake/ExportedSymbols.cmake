# The plug-in libraries export their format's entry points and nothing else. Everything else
# inside them (JUCE, NanoVG, fontstash, our own code) stays local: a host that loads two
# plug-ins built on the same libraries must never bind one plug-in's calls to the other's code.
# Hidden visibility keeps the compiler from publishing the symbols at all; the version script
# is what decides, whatever a header marks for export. The Windows DLLs export only what the
# entry points declare already.
if(WIN32)
    return()
endif()

set_target_properties(Copperhaze copperhaze_nanovg Copperhaze_VST3 Copperhaze_VST PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

foreach(_format IN ITEMS VST3 VST)
    if(_format STREQUAL "VST3")
        set(_map "${PROJECT_SOURCE_DIR}/cmake/exports/vst3.map")
    else()
        set(_map "${PROJECT_SOURCE_DIR}/cmake/exports/vst2.map")
    endif()
    target_link_options(Copperhaze_${_format} PRIVATE "LINKER:--version-script=${_map}")
    set_property(TARGET Copperhaze_${_format} APPEND PROPERTY LINK_DEPENDS "${_map}")
endforeach()
