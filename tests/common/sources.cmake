# The shared test support, by what a test program must link for it.
# Any JUCE configuration, the test host's own included:
set(COPPERHAZE_TEST_SUPPORT_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/MessageLoop.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/NoiseMaker.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StateChunkBytes.cpp")

# The frame's processor code as well:
set(COPPERHAZE_TEST_PROCESSOR_SUPPORT_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/MinimalFrameProcessor.cpp")

# The user interface as well:
set(COPPERHAZE_TEST_UI_SUPPORT_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/RecordingCallback.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/TestWindow.cpp")

# An X server of the test process's own, and reading the screen (Linux; links X11):
set(COPPERHAZE_TEST_X11_SUPPORT_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/PrivateXServer.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/XScreenGrab.cpp")
