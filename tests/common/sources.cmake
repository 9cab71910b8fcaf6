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

# The loopback web server of the online tests (Linux: started by each test; Windows: the Wine
# run's fixture, tests/wine/online-fixture.sh):
set(COPPERHAZE_TEST_ONLINE_SUPPORT_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp")

function(copperhaze_add_online_test_support target)
    if(WIN32)
        return()
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    target_sources(${target} PRIVATE ${COPPERHAZE_TEST_ONLINE_SUPPORT_SOURCES})
    target_compile_definitions(${target} PRIVATE COPPERHAZE_PYTHON="${Python3_EXECUTABLE}"
                                                 COPPERHAZE_ONLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
