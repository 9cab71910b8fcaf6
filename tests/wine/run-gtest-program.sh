#!/usr/bin/env bash
# Runs a whole Windows test program once under Wine (wine-run.sh) and leaves the result of every
# case in CASES_DIR; CTest then reports each case from there (gtest-case.sh). One Wine start per
# program instead of one per case: starting a Wine process costs more than most cases take.
#
#   run-gtest-program.sh CASES_DIR PROGRAM.exe [ARGUMENTS...]
#
# Fails when no complete report was written (the program crashed or hung) or when the program
# failed although no case did (a failure outside the cases, in set-up, tear-down or exit);
# failing cases are reported by their own tests, not here.
set -uo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 CASES_DIR PROGRAM.exe [ARGUMENTS...]" >&2
    exit 2
fi

here="$(cd "$(dirname "$0")" && pwd)"
cases="$1"
program="$2"
shift 2

report="$cases.xml"
mkdir -p "$(dirname "$report")"
rm -rf "$report" "$cases"

status=0
# Wine maps the build machine's / to drive Z:.
"$here/wine-run.sh" "$program" "--gtest_output=xml:Z:$report" "$@" || status=$?

exec python3 "$here/gtest-results.py" "$report" "$cases" "$status"
