#!/usr/bin/env python3
"""Deletes the checks of a checking function one at a time and runs the tests
on each mutant, to show that every check is needed by some test.

A check is a statement `if (CONDITION) return VALUE;` (or with the return
in braces) whose VALUE is not the empty string "". Each mutant either drops one such statement (its condition made `false && (CONDITION)`), or,
for a CONDITION made of `||` alternatives, replaces one alternative by
`false`. The source file is restored afterwards, also when a build fails or
the run is interrupted; the program is rebuilt from it at the end.

    tools/check_mutations.py --build build --target exact_tests \\
        --test build/tests/exact/exact_tests densest/exact/density_certificate.cpp

Prints one line per mutant: the check, and the tests that failed on it
(SURVIVED when none did). Exits 1 when a mutant survived or did not build.
"""
import argparse
import re
import subprocess
import sys


def matching_paren(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    raise ValueError("unbalanced parentheses at offset %d" % open_at)


def top_level_alternatives(condition):
    """The (start, end) spans of the `||` alternatives outside parentheses."""
    spans, depth, start, i = [], 0, 0, 0
    while i < len(condition):
        c = condition[i]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif depth == 0 and condition.startswith("||", i):
            spans.append((start, i))
            start = i + 2
            i += 1
        i += 1
    spans.append((start, len(condition)))
    return spans


def checks(text):
    """(statement start, statement end, condition start, condition end)."""
    found = []
    for match in re.finditer(r"\bif \(", text):
        open_at = match.end() - 1
        close_at = matching_paren(text, open_at)
        rest = text[close_at + 1:]
        body = re.match(r"\s*(\{\s*)?return\s+([^;]*);", rest)
        if body is None or body.group(2).strip() == '""':
            continue
        end = close_at + 1 + body.end()
        if body.group(1):
            closing = re.match(r"\s*\}", text[end:])
            if closing is None:
                continue
            end += closing.end()
        found.append((match.start(), end, open_at + 1, close_at))
    return found


def one_line(text):
    return " ".join(text.split())


def mutants(text):
    for start, end, cond_start, cond_end in checks(text):
        statement = text[start:end]
        # `false && (...)` keeps the variables the condition uses in use, so
        # that the mutant builds under -Werror.
        yield "delete: " + one_line(statement), text[:cond_start] + "false && (" + text[cond_start:cond_end] + ")" + text[cond_end:]
        condition = text[cond_start:cond_end]
        spans = top_level_alternatives(condition)
        if len(spans) < 2:
            continue
        for a, b in spans:
            mutated = condition[:a] + " false " + condition[b:]
            label = "drop `%s` from: %s" % (one_line(condition[a:b]), one_line(statement))
            yield label, text[:cond_start] + mutated + text[cond_end:]


def failed_tests(arguments):
    build = subprocess.run(["cmake", "--build", arguments.build, "--target", arguments.target, "-j", "4"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if build.returncode != 0:
        return None
    command = [arguments.test] + (["--gtest_filter=" + arguments.filter] if arguments.filter else [])
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    names = sorted(set(re.findall(r"^\[  FAILED  \] (\S+?)(?:,| \(|$)", run.stdout, re.M)))
    if run.returncode != 0 and not names:
        names = ["(test run ended with status %d)" % run.returncode]
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("--build", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--test", required=True, help="the GoogleTest executable to run")
    parser.add_argument("--filter", default="", help="a --gtest_filter pattern")
    arguments = parser.parse_args()

    with open(arguments.source) as f:
        original = f.read()
    survived = 0
    try:
        for label, text in mutants(original):
            with open(arguments.source, "w") as f:
                f.write(text)
            names = failed_tests(arguments)
            survived += not names
            verdict = "DOES NOT BUILD" if names is None else ", ".join(names) if names else "SURVIVED"
            print("%s\n    -> %s" % (label, verdict), flush=True)
    finally:
        with open(arguments.source, "w") as f:
            f.write(original)
        subprocess.run(["cmake", "--build", arguments.build, "--target", arguments.target, "-j", "4"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return 1 if survived else 0


if __name__ == "__main__":
    sys.exit(main())
