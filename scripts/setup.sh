#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config patch python3
    # JUCE 7 (module sources and CMake helpers), free VST2 headers, NanoVG
    juce-modules-source fst-dev dpf-source
    # image resampling (stb_image_resize)
    libstb-dev
    # libraries JUCE links on Linux (Debian's JUCE leaves out its bundled zlib, libpng, libjpeg)
    zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libxcomposite-dev libgl-dev libglu1-mesa-dev
    # JACK for the standalone program (headers only: JUCE loads libjack at run time)
    libjack-jackd2-dev
    # fonts of the interface
    fonts-roboto-unhinted
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri mesa-utils
    x11-utils
    # the standalone program's tests: its window's close message (Xlib), JACK's dummy backend
    # and clients that feed and record it
    python3-xlib jackd2
    # the online tests' loopback server: its self-signed certificate and the system's trust
    openssl ca-certificates
    # real key presses and clicks through the X server in the GUI and editor host tests
    libxtst-dev
    clang libclang-rt-14-dev
    # the source style check (scripts/check-format.sh)
    clang-format
    # Windows cross-build (MinGW-w64, zlib; apt-get source for libpng and libjpeg; GoogleTest's
    # sources) and Wine to test it, with the X libraries and fonts Wine would only recommend
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev googletest
    wine wine64 fonts-wine libxrandr2 libxrender1 libxi6 libxcursor1 libxcomposite1
    libxinerama1 libxfixes3 libxxf86vm1 libgl1
    # signs the stand-in installers of the Windows signature-check test
    osslsigncode
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages are installed"
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
