#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a Release build with warnings
# as errors, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the parallel tests under ThreadSanitizer
# (clang with LLVM's OpenMP runtime, which ThreadSanitizer understands), with
# two one-minute fuzzing runs between them (the solvers' reader and the
# solvers, then densest's format reader).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/ensure_deps.sh"

echo "== Release build and tests"
cmake -S "$root" -B "$root/build" -DDSG_WERROR=ON -DDSG_BUILD_TESTS=ON -DDSG_BUILD_BENCH=ON
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDSG_WERROR=ON -DDSG_SANITIZE=ON \
    -DDSG_BUILD_TESTS=ON -DDSG_BUILD_BENCH=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"

echo "== Fuzzing for 60 s each: the solvers' reader and the solvers, densest's formats (libFuzzer, ASan + UBSan)"
bash "$root/tools/run_fuzz.sh" 60

if command -v clang++ >/dev/null; then
    echo "== ThreadSanitizer build (clang, libomp) and the parallel tests"
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDSG_WERROR=ON \
        -DDSG_TSAN=ON -DDSG_BUILD_TESTS=ON -DDSG_BUILD_BENCH=OFF
    cmake --build "$root/build-tsan" -j "$jobs" --target parallel_tests
    TSAN_OPTIONS=ignore_noninstrumented_modules=1:halt_on_error=1 \
        ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L parallel
else
    echo "== ThreadSanitizer stage skipped: clang++ is not installed"
fi
