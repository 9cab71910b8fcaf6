# NanoVG from Debian's dpf-source, compiled once (as C++) into its own static library together
# with our additions in third_party/nanovg. The OpenGL 3 back end is compiled inside the shared
# plug-in code, where JUCE's GL functions are available (cmn/render/NanoVGGLBackend.cpp).

set(COPPERHAZE_NANOVG_DIR "/usr/share/dpf/dgl/src/nanovg" CACHE PATH "NanoVG sources of Debian's dpf-source")

foreach(_file IN ITEMS nanovg.c nanovg.h nanovg_gl.h fontstash.h stb_image.h stb_truetype.h)
    if(NOT EXISTS "${COPPERHAZE_NANOVG_DIR}/${_file}")
        message(FATAL_ERROR "NanoVG is missing (${COPPERHAZE_NANOVG_DIR}/${_file}). Run scripts/setup.sh first.")
    endif()
endforeach()

add_library(copperhaze_nanovg STATIC "${PROJECT_SOURCE_DIR}/third_party/nanovg/NanoVGBuild.cpp")
target_include_directories(copperhaze_nanovg SYSTEM PUBLIC
    "${COPPERHAZE_NANOVG_DIR}"
    "${PROJECT_SOURCE_DIR}/third_party/nanovg")
set_target_properties(copperhaze_nanovg PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_features(copperhaze_nanovg PUBLIC cxx_std_17)
