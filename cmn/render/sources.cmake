set(COPPERHAZE_CMN_RENDER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NanoVGGL.h
    ${CMAKE_CURRENT_LIST_DIR}/NanoVGGLBackend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NanoVGGraphicsContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NanoVGGraphicsContext.h
    ${CMAKE_CURRENT_LIST_DIR}/NanoVGImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NanoVGImage.h
    ${CMAKE_CURRENT_LIST_DIR}/Render3DManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Render3DManager.h
    ${CMAKE_CURRENT_LIST_DIR}/Renderer3D.h)

# The NanoVG font (Roboto Regular) comes from the embedded resource table.
include("${PROJECT_SOURCE_DIR}/tools/restable/ResourceTable.cmake")
copperhaze_add_resource_table(Copperhaze)
