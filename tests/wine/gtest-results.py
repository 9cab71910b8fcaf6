#!/usr/bin/env python3
"""Reads GoogleTest's XML report of a whole test program's run.

  gtest-results.py check RESULTS.xml EXIT_STATUS
      prints a summary; fails when the report is missing or incomplete, or when the program
      failed (non-zero status) although none of its cases did.
  gtest-results.py case RESULTS.xml SUITE.NAME
      prints the case's outcome as GoogleTest would and fails when the case failed or did not
      run; a skipped case prints GoogleTest's SKIPPED mark (CTest's skip pattern).
"""

import sys
import xml.etree.ElementTree as ElementTree


def load(path):
    try:
        return ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"No complete report of the test program's run in {path}: {error}")
        print("The program ended before writing it (crash, hang or exit); see the output of its run test.")
        return None


def cases(root):
    for suite in root.iter("testsuite"):
        for case in suite.iter("testcase"):
            yield f"{case.get('classname')}.{case.get('name')}", case


def failures(case):
    return case.findall("failure") + case.findall("error")


def check(path, status):
    root = load(path)
    if root is None:
        return 1
    failed = [name for name, case in cases(root) if failures(case)]
    total = sum(1 for _ in cases(root))
    print(f"{total} cases reported, {len(failed)} failed (each reported by its own test); exit status {status}")
    for name in failed:
        print(f"  failed: {name}")
    if status != 0 and not failed:
        print("The program failed although none of its cases did (set-up, tear-down or exit).")
        return 1
    return 0


def report_case(path, wanted):
    root = load(path)
    if root is None:
        return 1
    for name, case in cases(root):
        if name != wanted:
            continue
        milliseconds = round(float(case.get("time", "0")) * 1000)
        if case.get("status") == "notrun":
            print(f"{wanted} is disabled and was not run")
            return 1
        print(f"[ RUN      ] {wanted}")
        if case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped = case.find("skipped")
            if skipped is not None and (skipped.text or skipped.get("message")):
                print(skipped.text or skipped.get("message"))
            print(f"[  SKIPPED ] {wanted} ({milliseconds} ms)")
            return 0
        problems = failures(case)
        for problem in problems:
            print(problem.text or problem.get("message", ""))
        if problems:
            print(f"[  FAILED  ] {wanted} ({milliseconds} ms)")
            return 1
        print(f"[       OK ] {wanted} ({milliseconds} ms)")
        return 0
    print(f"{wanted} is not in the report {path}: the program did not run it")
    return 1


def main(arguments):
    if len(arguments) == 4 and arguments[1] == "check":
        return check(arguments[2], int(arguments[3]))
    if len(arguments) == 4 and arguments[1] == "case":
        return report_case(arguments[2], arguments[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
