#!/usr/bin/env bash
# The emulator CTest puts in front of the Windows test programs (their CROSSCOMPILING_EMULATOR):
# listing the cases runs the program under Wine; running one case prints that case's result from
# the whole program's run (run-gtest-program.sh, a fixture every case requires), which left one
# file per case in CASES_DIR (gtest-results.py).
#
#   gtest-case.sh CASES_DIR PROGRAM.exe --gtest_list_tests | --gtest_filter=CASE ...
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cases="$1"
shift

for argument in "$@"; do
    case "$argument" in
        --gtest_filter=*)
            name="${argument#--gtest_filter=}"
            file="${name//%/%25}"
            file="$cases/${file//\//%2F}.case"
            if [[ ! -f "$file" ]]; then
                echo "$name has no result: its program's run did not report it (see that run's test)"
                exit 1
            fi
            tail -n +2 "$file"
            [[ "$(head -n 1 "$file")" != failed ]]
            exit ;;
    esac
done

exec "$here/wine-run.sh" "$@"
