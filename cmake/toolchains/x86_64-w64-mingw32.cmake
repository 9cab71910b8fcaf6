# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix-threads g++, whose
# std::thread and std::mutex JUCE relies on). Usage:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DCOPPERHAZE_WIN_DEPS=build/win-deps
# COPPERHAZE_WIN_DEPS is the prefix that scripts/mingw/build-deps.sh fills with static libpng
# and libjpeg; it may also come from the environment variable of the same name.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triplet x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${_mingw_triplet}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw_triplet}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw_triplet}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${_mingw_triplet}-gcc-ar-posix ${_mingw_triplet}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${_mingw_triplet}-gcc-ranlib-posix ${_mingw_triplet}-ranlib REQUIRED)
find_program(CMAKE_STRIP NAMES ${_mingw_triplet}-strip REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${_mingw_triplet}-objdump)

# try_compile projects read this file again; hand them the same prefix.
if(NOT COPPERHAZE_WIN_DEPS AND DEFINED ENV{COPPERHAZE_WIN_DEPS})
    set(COPPERHAZE_WIN_DEPS "$ENV{COPPERHAZE_WIN_DEPS}")
endif()
if(NOT COPPERHAZE_WIN_DEPS)
    get_filename_component(COPPERHAZE_WIN_DEPS "${CMAKE_CURRENT_LIST_DIR}/../../build/win-deps" ABSOLUTE)
endif()
get_filename_component(COPPERHAZE_WIN_DEPS "${COPPERHAZE_WIN_DEPS}" ABSOLUTE)
set(COPPERHAZE_WIN_DEPS "${COPPERHAZE_WIN_DEPS}" CACHE PATH "Prefix of the static MinGW libpng and libjpeg")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COPPERHAZE_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH "/usr/${_mingw_triplet}" "${COPPERHAZE_WIN_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The binaries must run on a bare Windows: the GCC runtime, libstdc++, winpthread and zlib are
# linked in, so that only system DLLs are imported.
set(ZLIB_USE_STATIC_LIBS ON)
set(_mingw_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_mingw_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_mingw_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_mingw_static_runtime}")

