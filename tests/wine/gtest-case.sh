#!/usr/bin/env bash
# The emulator CTest puts in front of the Windows test programs (their CROSSCOMPILING_EMULATOR):
# listing the cases runs the program under Wine; running one case reports that case's result
# from the whole program's run (run-gtest-program.sh, a fixture every case requires).
#
#   gtest-case.sh RESULTS.xml PROGRAM.exe --gtest_list_tests | --gtest_filter=CASE ...
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
results="$1"
shift

for argument in "$@"; do
    case "$argument" in
        --gtest_filter=*)
            exec python3 "$here/gtest-results.py" case "$results" "${argument#--gtest_filter=}" ;;
    esac
done

exec "$here/wine-run.sh" "$@"
