#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and fuzzes each for SECONDS
# (default 60), one after the other, starting from a copy of its seed
# corpus:
#   fuzz_input           the solvers' input reader and the solvers
#                        (seeds in tests/fuzz/corpus)
#   fuzz_densest_input   densest's format reader, every format, plain and
#                        gzip (seeds in tests/fuzz/densest_corpus)
#   fuzz_gzip_stream     the streamed gzip reader, ISA-L's inflater against
#                        zlib's (seeds in tests/fuzz/gzip_corpus; built
#                        when ISA-L is found)
# Exits non-zero on any crash, leak, timeout or sanitizer report.
#
#   tools/run_fuzz.sh [SECONDS [LIBFUZZER_FLAGS...]]
#   tools/run_fuzz.sh 1800 -fork=4          # a longer campaign on 4 cores
#   FUZZ_TARGETS=fuzz_densest_input tools/run_fuzz.sh 600   # one target
#
# The corpus grows only in a temporary folder; the committed seeds are never
# written. After a crash that folder is kept and its path printed: the
# reproducer is the crash-* file in it, replayed with
#   build-fuzz/tests/fuzz/TARGET CRASH_FILE
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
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

default_targets="fuzz_input fuzz_densest_input"
[ -e /usr/include/isa-l/igzip_lib.h ] && default_targets+=" fuzz_gzip_stream"
read -ra targets <<<"${FUZZ_TARGETS:-$default_targets}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDSG_BUILD_FUZZ=ON -DDSG_SANITIZE=ON -DDSG_BUILD_TESTS=OFF -DDSG_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

for target in "${targets[@]}"; do
    case "$target" in
        fuzz_input) seeds=corpus dict=input.dict ;;
        fuzz_densest_input) seeds=densest_corpus dict=densest_input.dict ;;
        fuzz_gzip_stream) seeds=gzip_corpus dict= ;;
        *) echo "unknown fuzz target $target" >&2; exit 2 ;;
    esac
    dict_flag=()
    [ -n "$dict" ] && dict_flag=(-dict="$root/tests/fuzz/$dict")
    work=$(mktemp -d "${TMPDIR:-/tmp}/$target.XXXXXX")
    cp -R "$root/tests/fuzz/$seeds" "$work/corpus"
    status=0
    (cd "$work" && "$build/tests/fuzz/$target" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        "${dict_flag[@]}" -artifact_prefix="$work/" "$@" "$work/corpus") || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$target failed (status $status); the reproducer and logs are kept in $work" >&2
        ls "$work" >&2
        exit "$status"
    fi
    rm -rf "$work"
    echo "$target: no crash (time limit $seconds s)"
done
