#!/usr/bin/env python3
"""Checks the closing line of tools/run_tests.sh against real ctest output:
a small project whose tests pass, fail, skip themselves (by exit code, by
output as GoogleTest's skips are discovered), are disabled, time out or
cannot start, run by this build's ctest with --output-junit.

    test_verdict_test.py VERDICT_SCRIPT CMAKE CTEST
"""
import pathlib
import subprocess
import sys
import tempfile

verdict_script, cmake, ctest = sys.argv[1:4]

PROJECT = """cmake_minimum_required(VERSION 3.16)
project(verdict_cases NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "exit 0")
add_test(NAME passes_too COMMAND sh -c "exit 0")
add_test(NAME fails COMMAND sh -c "exit 1")
add_test(NAME times_out COMMAND sleep 30)
set_tests_properties(times_out PROPERTIES TIMEOUT 1)
add_test(NAME cannot_start COMMAND /nonexistent/test-binary)
add_test(NAME skips_by_code COMMAND sh -c "exit 77")
set_tests_properties(skips_by_code PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME skips_by_output COMMAND sh -c "echo '[  SKIPPED ] no data'")
set_tests_properties(skips_by_output PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME disabled COMMAND sh -c "exit 1")
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
"""


def verdict(*args):
    run = subprocess.run([sys.executable, verdict_script, *args], capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    assert len(lines) == 1, run.stdout
    return lines[0]


def expect(got, want):
    if got != want:
        sys.exit(f"verdict: got {got!r}, want {want!r}")


with tempfile.TemporaryDirectory() as work:
    work = pathlib.Path(work)
    (work / "src").mkdir()
    (work / "src" / "CMakeLists.txt").write_text(PROJECT)
    subprocess.run([cmake, "-S", work / "src", "-B", work / "build"], check=True, capture_output=True)
    mixed = work / "mixed.xml"
    run = subprocess.run([ctest, "--test-dir", work / "build", "--output-junit", mixed], capture_output=True)
    assert run.returncode != 0, "ctest passed a run with failures"
    passing = work / "passing.xml"
    subprocess.run([ctest, "--test-dir", work / "build", "-R", "^passes", "--output-junit", passing],
                   check=True, capture_output=True)

    # ctest's JUnit file calls the test that could not start skipped; ctest
    # itself, and so the verdict, counts it as failed.
    expect(verdict(str(mixed)), "tests: 2 passed, 3 failed, 3 skipped")
    expect(verdict(str(passing)), "tests: 2 passed, 0 failed, 0 skipped")
    # Stages add up; fuzz targets count as passed; a stage that never ran
    # its tests counts nothing.
    expect(verdict("--passed", "3", str(passing), str(mixed), str(work / "absent.xml")),
           "tests: 7 passed, 3 failed, 3 skipped")
    # A run that stopped on a failing build shows a failure even with no
    # failed test, and one that stopped on a failed test adds none.
    expect(verdict("--stage-failed", str(passing)), "tests: 2 passed, 1 failed, 0 skipped")
    expect(verdict("--stage-failed", str(mixed)), "tests: 2 passed, 3 failed, 3 skipped")
    broken = work / "broken.xml"
    broken.write_text("<testsuite><testcase")
    expect(verdict(str(passing), str(broken)), "tests: 2 passed, 1 failed, 0 skipped")
print("the verdict line sums ctest's results as ctest counts them")
