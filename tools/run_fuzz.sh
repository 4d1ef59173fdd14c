#!/usr/bin/env bash
# Builds the libFuzzer target fuzz_input (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and fuzzes the input reader and
# the solvers for SECONDS (default 120), starting from a copy of the seed
# corpus in tests/fuzz/corpus. Exits non-zero on any crash, leak, timeout
# or sanitizer report.
#
#   tools/run_fuzz.sh [SECONDS [LIBFUZZER_FLAGS...]]
#   tools/run_fuzz.sh 1800 -fork=4          # a longer campaign on 4 cores
#
# The corpus grows only in a temporary folder; the committed seeds are never
# written. After a crash that folder is kept and its path printed: the
# reproducer is the crash-* file in it, replayed with
#   build-fuzz/tests/fuzz/fuzz_input CRASH_FILE
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
[ $# -gt 0 ] && shift
build="$root/build-fuzz"

# clang and its sanitizer and fuzzer runtimes, and the LLVM OpenMP runtime
# (Debian: clang, libclang-rt-14-dev, libomp-dev).
probe=$(mktemp -d)
cat >"$probe/probe.cpp" <<'EOF'
#include <omp.h>
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return omp_get_max_threads() > 0 ? 0 : 1; }
EOF
if ! command -v clang++ >/dev/null ||
    ! clang++ -fsanitize=fuzzer,address,undefined -fopenmp "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "installing clang, its fuzzer runtime and the LLVM OpenMP runtime" >&2
    packages=(clang libclang-rt-14-dev libomp-dev)
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && apt-get install -y -qq "${packages[@]}" </dev/null
    else
        sudo apt-get update -qq && sudo apt-get install -y -qq "${packages[@]}" </dev/null
    fi
fi
rm -rf "$probe"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDSG_BUILD_FUZZ=ON -DDSG_SANITIZE=ON -DDSG_BUILD_TESTS=OFF -DDSG_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_input -j "$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_input.XXXXXX")
cp -R "$root/tests/fuzz/corpus" "$work/corpus"
status=0
(cd "$work" && "$build/tests/fuzz/fuzz_input" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -dict="$root/tests/fuzz/input.dict" -artifact_prefix="$work/" "$@" "$work/corpus") || status=$?

if [ "$status" -ne 0 ]; then
    echo "fuzz_input failed (status $status); the reproducer and logs are kept in $work" >&2
    ls "$work" >&2
    exit "$status"
fi
rm -rf "$work"
echo "fuzz_input: no crash in $seconds s"
