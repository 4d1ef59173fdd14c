#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a Release build with warnings
# as errors, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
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
