#!/usr/bin/env python3
"""The closing line of tools/run_tests.sh: the tests of every stage, summed.

    test_verdict.py [--passed N] [--failed N] [--stage-failed] [JUNIT ...]

JUNIT are the files of `ctest --output-junit` (a file that does not exist
is a stage that did not get to run its tests, and counts nothing);
--passed and --failed add checks counted outside ctest (the fuzz targets);
--stage-failed says that the run stopped on a failure, so at least one
failure is reported even when it was a build that failed, not a test.
Prints `tests: P passed, F failed, S skipped`.

ctest writes a test that could not start (a missing executable, status
"notrun") as skipped in its JUnit file although it counts it as failed;
here, as for ctest, only a skip the test asked for (SKIP_RETURN_CODE,
SKIP_REGULAR_EXPRESSION, as GoogleTest's GTEST_SKIP is discovered) and a
disabled test are skipped, and every other test that did not run failed.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ElementTree

SKIP_REASONS = ("SKIP_RETURN_CODE", "SKIP_REGULAR_EXPRESSION")


def classify(testcase):
    """'passed', 'failed' or 'skipped' for one <testcase> of ctest."""
    status = testcase.get("status")
    if status == "run":
        return "passed"
    if status == "disabled":
        return "skipped"
    if status == "notrun":
        skipped = testcase.find("skipped")
        message = skipped.get("message", "") if skipped is not None else ""
        return "skipped" if message.startswith(SKIP_REASONS) else "failed"
    return "failed"


def count_junit(path):
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    for testcase in ElementTree.parse(path).getroot().iter("testcase"):
        counts[classify(testcase)] += 1
    return counts


def main(argv):
    parser = argparse.ArgumentParser(description="Sums ctest JUnit files into one closing line.")
    parser.add_argument("--passed", type=int, default=0, help="checks passed outside ctest")
    parser.add_argument("--failed", type=int, default=0, help="checks failed outside ctest")
    parser.add_argument("--stage-failed", action="store_true", help="the run stopped on a failure")
    parser.add_argument("junit", nargs="*")
    args = parser.parse_args(argv)
    total = {"passed": args.passed, "failed": args.failed, "skipped": 0}
    for path in args.junit:
        if not os.path.exists(path):
            continue
        try:
            counts = count_junit(path)
        except ElementTree.ParseError as error:
            print(f"test_verdict: {path}: not a JUnit file: {error}", file=sys.stderr)
            counts = {"passed": 0, "failed": 1, "skipped": 0}
        for key, value in counts.items():
            total[key] += value
    if args.stage_failed and total["failed"] == 0:
        total["failed"] = 1
    print(f"tests: {total['passed']} passed, {total['failed']} failed, {total['skipped']} skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
