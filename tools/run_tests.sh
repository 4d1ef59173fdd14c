#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a Release build with warnings
# as errors (with the Python module and its pytest suite), then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer; then the
# parallel tests under ThreadSanitizer (clang with LLVM's OpenMP runtime,
# which ThreadSanitizer understands), with a reproducible fuzzing run of
# each libFuzzer target between them (the solvers' reader and the solvers,
# then densest's format reader; a fixed seed and count of inputs, and
# tools/run_fuzz.sh runs open campaigns).
#
# Idle OpenMP threads sleep instead of spinning: many tests start the
# parallel program at once, and spinning threads took most of their CPU.
# Every ctest call refuses to run no test, so a label or a test binary that
# disappears fails instead of passing silently.
#
# The last line is the verdict, also when a stage fails (the script then
# exits non-zero): `tests: P passed, F failed, S skipped`, the ctest tests
# of the three ctest stages summed (tools/test_verdict.py reads their JUnit
# files) and each fuzz target that ran its inputs without a crash counted as
# one passed test. A build that fails counts as one failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
results=$(mktemp -d)
stage_failed=
verdict() {
    local status=$? fuzz_passed=0
    [ "$status" -eq 0 ] || stage_failed=--stage-failed
    [ -e "$results/fuzz.log" ] && fuzz_passed=$(grep -c '^fuzz_[a-z_]*: no crash' "$results/fuzz.log" || true)
    echo
    /usr/bin/python3 "$root/tools/test_verdict.py" --passed "$fuzz_passed" $stage_failed \
        "$results/release.xml" "$results/sanitize.xml" "$results/tsan.xml" || status=1
    rm -rf "$results"
    exit "$status"
}
trap verdict EXIT
export OMP_WAIT_POLICY=passive
# The fuzzing stage is reproducible: a fixed seed and a fixed number of
# inputs per target (the time is only a guard), so a run that passes here
# passes on every machine; tools/run_fuzz.sh without them explores anew.
fuzz_seconds=300
fuzz_runs=25000
bash "$root/tools/ensure_deps.sh"

echo "== Release build and tests (the Python module's pytest suite among them)"
cmake -S "$root" -B "$root/build" -DDSG_WERROR=ON -DDSG_BUILD_TESTS=ON -DDSG_BUILD_BENCH=ON -DDSG_BUILD_PYTHON=ON
cmake --build "$root/build" -j "$jobs"
# A module that was not built would take its tests with it unseen.
ctest --test-dir "$root/build" -N -L python | grep -q 'Total Tests: [1-9]' ||
    { echo "the Python module was not built, so its tests cannot run (see the CMake output above)" >&2; exit 1; }
ctest --test-dir "$root/build" --no-tests=error --output-on-failure -j "$jobs" --output-junit "$results/release.xml"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDSG_WERROR=ON -DDSG_SANITIZE=ON \
    -DDSG_BUILD_TESTS=ON -DDSG_BUILD_BENCH=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-sanitize" --no-tests=error --output-on-failure -j "$jobs" \
    --output-junit "$results/sanitize.xml"

echo "== Fuzzing $fuzz_runs inputs each from seed 1: the solvers' reader and the solvers, densest's formats (libFuzzer, ASan + UBSan)"
bash "$root/tools/run_fuzz.sh" "$fuzz_seconds" -seed=1 -runs="$fuzz_runs" 2>&1 | tee "$results/fuzz.log"

if command -v clang++ >/dev/null; then
    echo "== ThreadSanitizer build (clang, libomp) and the parallel tests (the parallel solver, the peeling, the reader)"
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDSG_WERROR=ON \
        -DDSG_TSAN=ON -DDSG_BUILD_TESTS=ON -DDSG_BUILD_BENCH=OFF
    cmake --build "$root/build-tsan" -j "$jobs" --target parallel_tests reader_threads_tests
    TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1 \
        ctest --test-dir "$root/build-tsan" --no-tests=error --output-on-failure -j "$jobs" -L parallel \
        --output-junit "$results/tsan.xml"
else
    echo "== ThreadSanitizer stage skipped: clang++ is not installed"
fi
