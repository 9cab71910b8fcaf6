#!/usr/bin/env python3
"""Splits GoogleTest's XML report of a whole test program's run into one small file per case,
which gtest-case.sh prints for CTest without starting anything heavier than a shell.

  gtest-results.py RESULTS.xml CASES_DIR EXIT_STATUS

Each case's file (named by encode_name) holds "passed", "failed" or "skipped" on its first line
and then the case's output as GoogleTest prints it. Fails when the report is missing or
incomplete, or when the program failed (non-zero status) although none of its cases did.
"""

import shutil
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def encode_name(name):
    """A case name as a file name; gtest-case.sh encodes the same way."""
    return name.replace("%", "%25").replace("/", "%2F") + ".case"


def case_report(name, case):
    """The case's outcome and its output in GoogleTest's own form."""
    milliseconds = round(float(case.get("time", "0")) * 1000)
    lines = [f"[ RUN      ] {name}"]
    skipped = case.find("skipped")
    if case.get("result") == "skipped" or skipped is not None:
        if skipped is not None and (skipped.text or skipped.get("message")):
            lines.append(skipped.text or skipped.get("message"))
        return "skipped", lines + [f"[  SKIPPED ] {name} ({milliseconds} ms)"]
    problems = case.findall("failure") + case.findall("error")
    lines += [problem.text or problem.get("message", "") for problem in problems]
    if problems:
        return "failed", lines + [f"[  FAILED  ] {name} ({milliseconds} ms)"]
    return "passed", lines + [f"[       OK ] {name} ({milliseconds} ms)"]


def main(arguments):
    if len(arguments) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    report, cases_dir, status = Path(arguments[1]), Path(arguments[2]), int(arguments[3])

    shutil.rmtree(cases_dir, ignore_errors=True)
    cases_dir.mkdir(parents=True)
    try:
        root = ElementTree.parse(report).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"No complete report of the test program's run in {report}: {error}")
        print("The program ended before writing it (crash, hang or exit).")
        return 1

    failed, total = [], 0
    for suite in root.iter("testsuite"):
        for case in suite.iter("testcase"):
            if case.get("status") == "notrun":
                continue    # disabled, as CTest has it too
            name = f"{case.get('classname')}.{case.get('name')}"
            outcome, lines = case_report(name, case)
            (cases_dir / encode_name(name)).write_text(outcome + "\n" + "\n".join(lines) + "\n")
            total += 1
            if outcome == "failed":
                failed.append(name)

    print(f"{total} cases reported, {len(failed)} failed (each reported by its own test); exit status {status}")
    for name in failed:
        print(f"  failed: {name}")
    if status != 0 and not failed:
        print("The program failed although none of its cases did (set-up, tear-down or exit).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
