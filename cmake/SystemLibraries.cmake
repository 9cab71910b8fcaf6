# Debian's JUCE leaves out its bundled zlib, libpng and libjpeg; JUCE is told to use the system
# ones instead. The audio codecs the product never uses (FLAC, Ogg Vorbis, MP3) are switched off.

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

set(COPPERHAZE_SYSTEM_LIBRARY_DEFINITIONS
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0)

set(COPPERHAZE_SYSTEM_LIBRARIES ZLIB::ZLIB PNG::PNG JPEG::JPEG)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(COPPERHAZE_CURL REQUIRED IMPORTED_TARGET libcurl)
    list(APPEND COPPERHAZE_SYSTEM_LIBRARIES PkgConfig::COPPERHAZE_CURL)
endif()
