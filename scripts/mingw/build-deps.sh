#!/usr/bin/env bash
# Builds the static MinGW-w64 libpng and libjpeg that JUCE's graphics module needs on Windows
# (Debian's JUCE leaves out its bundled copies, and Debian ships no MinGW builds of them).
# The sources are Debian's own source packages, fetched with apt-get source through a private
# apt configuration inside the prefix; the system's apt sources are never touched.
#
#   scripts/mingw/build-deps.sh PREFIX
#
# PREFIX (for example build/win-deps) receives include/ and lib/. The work is done once: a stamp
# keyed on this script and the toolchain file makes later runs return at once.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
toolchain="$repo/cmake/toolchains/x86_64-w64-mingw32.cmake"
mkdir -p "$1"
prefix="$(cd "$1" && pwd)"
stamp="$prefix/.deps.stamp"
stamp_text="$(sha256sum "${BASH_SOURCE[0]}" "$toolchain" | cut -d' ' -f1 | tr '\n' ' ')"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$stamp_text" ]]; then
    echo "MinGW libpng and libjpeg are up to date in $prefix"
    exit 0
fi

cores="$(nproc)"
jobs="${COPPERHAZE_JOBS:-$(( cores < 4 ? cores : 4 ))}"
generator=()
if command -v ninja > /dev/null; then
    generator=(-G Ninja)
fi

for tool in x86_64-w64-mingw32-gcc-posix cmake dpkg-source apt-get; do
    command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/setup.sh first" >&2; exit 1; }
done

rm -rf "$prefix/include" "$prefix/lib" "$prefix/src" "$stamp"
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/src"

# ---- private apt configuration holding deb-src lines -------------------------------------------
apt_dir="$prefix/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"

# The same archives and suites as the machine's own deb lines (so the sources match the Linux
# libraries, security updates included), limited to this release's suites.
write_source_lines() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        awk -v codename="$codename" '
            $1 == "deb" {
                i = 2; opts = "";
                if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
                uri = $i; suite = $(i + 1);
                if (suite != codename && index(suite, codename "-") != 1) next;
                line = "deb-src" opts " " uri " " suite;
                for (j = i + 2; j <= NF && $j !~ /^#/; j++) line = line " " $j;
                print line
            }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        awk -v codename="$codename" '
            function flush(   n, suites, k) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "") {
                    n = split(suites_text, suites, " ");
                    for (k = 1; k <= n; k++) {
                        if (suites[k] != codename && index(suites[k], codename "-") != 1) continue;
                        printf "deb-src%s %s %s %s\n", (signed != "" ? " [signed-by=" signed "]" : ""), uris, suites[k], components;
                    }
                }
                types = uris = suites_text = components = signed = enabled = "";
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            {
                key = $1; sub(/:$/, "", key); value = $0; sub(/^[^:]*:[ \t]*/, "", value);
                if (key == "Types") types = value;
                else if (key == "URIs") uris = value;
                else if (key == "Suites") suites_text = value;
                else if (key == "Components") components = value;
                else if (key == "Signed-By") signed = value;
                else if (key == "Enabled") enabled = value;
            }
            END { flush() }' "$file"
    done
}

write_source_lines | awk 'NF >= 4' | sort -u > "$apt_dir/sources.list"
if [[ ! -s "$apt_dir/sources.list" ]]; then
    echo "deb-src http://deb.debian.org/debian ${codename:-bookworm} main" > "$apt_dir/sources.list"
    echo "deb-src http://deb.debian.org/debian-security ${codename:-bookworm}-security main" >> "$apt_dir/sources.list"
fi
echo "Private apt sources:"
sed 's/^/    /' "$apt_dir/sources.list"

apt_private=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)
apt-get "${apt_private[@]}" -q update
# Mirrors do not always carry every listed version's source files (security updates in
# particular), so the versions are tried newest first.
fetch_source() {
    local package="$1" version
    for version in $(apt-cache "${apt_private[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -rVu); do
        if (cd "$prefix/src" && apt-get "${apt_private[@]}" -q source "$package=$version"); then
            return 0
        fi
        echo "The source of $package $version could not be fetched; trying an older one" >&2
    done
    echo "No source of $package could be fetched" >&2
    exit 1
}
fetch_source libjpeg-turbo
fetch_source libpng1.6

source_dir() {
    local dir
    dir="$(find "$prefix/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)"
    [[ -n "$dir" ]] || { echo "apt-get source did not unpack $1" >&2; exit 1; }
    echo "$dir"
}

cmake_cross=(
    "${generator[@]}"
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCOPPERHAZE_WIN_DEPS="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
)

# ---- libjpeg (libjpeg-turbo, the libjpeg 6.2 interface as on Debian) ----------------------------
jpeg_src="$(source_dir libjpeg-turbo)"
jpeg_build="$prefix/src/build-jpeg"
cmake -S "$jpeg_src" -B "$jpeg_build" "${cmake_cross[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
cmake --build "$jpeg_build" --target jpeg-static --parallel "$jobs"

install -m 644 "$jpeg_build/libjpeg.a" "$prefix/lib/libjpeg.a"
install -m 644 "$jpeg_build/jconfig.h" "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" \
               "$jpeg_src/jerror.h" "$prefix/include/"
# JUCE includes jpeglib.h with JPEG_INTERNALS defined, which pulls in the internal header.
install -m 644 "$jpeg_src/jpegint.h" "$prefix/include/"

# JUCE declares libjpeg inside its own namespace after <windows.h> (and so rpcndr.h) has been
# read; the "boolean" typedef must then still be made there, so it may not hide behind the
# rpcndr.h guard.
jconfig="$prefix/include/jconfig.h"
awk '
    /^#ifndef __RPCNDR_H__/ { guarded = 1; next }
    guarded && /^#endif/ { guarded = 0; next }
    { print }' "$jconfig" > "$jconfig.new"
mv "$jconfig.new" "$jconfig"
if grep -q '__RPCNDR_H__' "$jconfig" || ! grep -q '^typedef unsigned char boolean;' "$jconfig"; then
    echo "Unexpected jconfig.h: the boolean typedef could not be freed from the rpcndr.h guard" >&2
    exit 1
fi

# ---- libpng ---------------------------------------------------------------------------------------
png_src="$(source_dir libpng1.6)"
png_build="$prefix/src/build-png"
cmake -S "$png_src" -B "$png_build" "${cmake_cross[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=ON
cmake --build "$png_build" --target png_static --parallel "$jobs"

png_lib="$(find "$png_build" -maxdepth 1 -name 'libpng16*.a' | head -n 1)"
[[ -n "$png_lib" ]] || { echo "libpng did not build" >&2; exit 1; }
install -m 644 "$png_lib" "$prefix/lib/libpng16.a"
install -m 644 "$png_src/png.h" "$png_src/pngconf.h" "$png_build/pnglibconf.h" "$prefix/include/"

# The unpacked sources and builds are not needed any more; the apt lists stay for a rebuild.
rm -rf "$prefix/src"
echo "$stamp_text" > "$stamp"
echo "MinGW libpng and libjpeg installed in $prefix"
