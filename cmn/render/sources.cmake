set(COPPERHAZE_CMN_RENDER_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/NanoVGGLBackend.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/NanoVGGraphicsContext.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/NanoVGImage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/OpenGLDriverWarmUp.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/Render3DManager.cpp")
