# The analysis: what the processor feeds and reads; no drawing.
set(COPPERHAZE_CMN_SPECTRUM_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/FftAnalyser.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/FftImpl.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/MovingAverageBuffer.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/OouraFFT.cpp")

# The curves the display draws from the analysis: paths only, no window or OpenGL.
set(COPPERHAZE_CMN_SPECTRUM_CURVE_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/LevelMeterTimeline.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PathCornerRounding.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/SpectrumPath.cpp")

# The spectrum display draws in the editor; the sanitizer builds leave it out.
set(COPPERHAZE_CMN_SPECTRUM_DISPLAY_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/SpectrumComp.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/SpectrumGrid.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/SpectrumPanel.cpp")
