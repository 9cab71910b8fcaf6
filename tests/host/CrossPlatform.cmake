# Each build's host tests leave the audio and states they produce in host-output/; under Wine,
# the Windows host tests compare with the Linux build's (CrossPlatformTest.cpp).
set(copperhaze_host_output "${CMAKE_BINARY_DIR}/host-output")
set(copperhaze_linux_host_output "")
if(COPPERHAZE_UNDER_WINE)
    copperhaze_wine_path(copperhaze_host_output "${copperhaze_host_output}")
    copperhaze_wine_path(copperhaze_linux_host_output "${COPPERHAZE_LINUX_BUILD_DIR}/host-output")
endif()

target_compile_definitions(copperhaze_host_tests PRIVATE
    COPPERHAZE_HOST_OUTPUT_DIR="${copperhaze_host_output}"
    COPPERHAZE_LINUX_HOST_OUTPUT_DIR="${copperhaze_linux_host_output}")
