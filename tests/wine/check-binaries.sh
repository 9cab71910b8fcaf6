#!/usr/bin/env bash
# Checks built Windows plug-in libraries: each must be stripped, import only DLLs that every
# 64-bit Windows has, and export exactly the given entry points.
#
#   check-binaries.sh OBJDUMP LIBRARY "EXPORT ..." [LIBRARY "EXPORT ..."]...
set -uo pipefail

objdump="$1"
shift

# Windows' own DLLs (kernel32, user32, shell32, winmm and the others JUCE uses) and the system C
# runtime; anything else (libstdc++-6, libgcc_s, libwinpthread-1, zlib1, libpng16...) would be
# missing on a user's machine.
system_dlls=(advapi32 comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32 iphlpapi
             kernel32 msvcrt netapi32 ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi
             user32 uxtheme version winhttp wininet winmm wintrust ws2_32 wsock32)
is_system_dll() {
    local name
    for name in "${system_dlls[@]}"; do
        [[ "$1" == "$name.dll" ]] && return 0
    done
    return 1
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

while [[ $# -ge 2 ]]; do
    library="$1" expected="$2"
    shift 2
    echo "== $library"
    if ! headers="$("$objdump" -p "$library")"; then
        fail "$library cannot be read"
        continue
    fi

    imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers" | tr 'A-Z' 'a-z' | sort -u)"
    [[ -n "$imports" ]] || fail "$library imports nothing (not a linked DLL?)"
    for dll in $imports; do
        is_system_dll "$dll" || fail "$library imports $dll, which is not a system DLL"
    done

    exports="$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<< "$headers" \
               | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
    wanted="$(tr ' ' '\n' <<< "$expected" | sed '/^$/d' | sort | tr '\n' ' ')"
    [[ "$exports" == "$wanted" ]] || fail "$library exports [${exports% }], expected [${wanted% }]"

    # A stripped image keeps no COFF symbol table and no debug sections.
    symbols="$("$objdump" -t "$library" 2>/dev/null)"
    sections="$("$objdump" -h "$library" 2>/dev/null)"
    if grep -q '^\[ *[0-9]*\]' <<< "$symbols" || grep -q ' \.debug_' <<< "$sections"; then
        fail "$library is not stripped"
    fi
    echo "imports: $(tr '\n' ' ' <<< "$imports")"
    echo "exports: $exports"
done

if [[ $# -ne 0 ]]; then
    fail "arguments must come in pairs of library and export list"
fi

[[ $failures -eq 0 ]] && echo "Windows binaries OK" || echo "$failures problem(s) found"
[[ $failures -eq 0 ]]
