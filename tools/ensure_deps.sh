#!/usr/bin/env bash
# Installs the build tools and libraries the project needs when they are
# missing (Debian packages); does nothing on a machine that has them.
set -euo pipefail

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
[ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
[ -e /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -e /usr/include/isa-l/igzip_lib.h ] || missing+=(libisal-dev)
[ -e /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
command -v help2man >/dev/null || missing+=(help2man)
command -v man >/dev/null || missing+=(man-db)
[ -e /usr/include/boost/graph/push_relabel_max_flow.hpp ] || missing+=(libboost-graph-dev)
# densest-mpi and its tests: Open MPI's headers and libraries, and mpirun.
[ -e /usr/include/x86_64-linux-gnu/mpi/mpi.h ] || [ -e /usr/lib/x86_64-linux-gnu/openmpi/include/mpi.h ] || missing+=(libopenmpi-dev)
command -v mpirun >/dev/null || missing+=(openmpi-bin)
# The Python module: pybind11 and the headers of the system Python, the
# libraries its tests compare inputs from, pytest, and pip's offline build.
[ -e /usr/include/pybind11/pybind11.h ] || missing+=(pybind11-dev)
python_include=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_paths()["include"])' 2>/dev/null || true)
[ -n "$python_include" ] && [ -e "$python_include/Python.h" ] || missing+=(python3-dev)
for module in numpy scipy networkx pytest setuptools wheel pip; do
    /usr/bin/python3 -c "import $module" 2>/dev/null || missing+=("python3-$module")
done
# The plot scripts (densest-plot-traces, densest-plot-set).
/usr/bin/python3 -c 'import matplotlib' 2>/dev/null || missing+=(python3-matplotlib)
/usr/bin/python3 -c 'import ensurepip' 2>/dev/null || missing+=(python3-venv)
[ -e /usr/lib/gcc/x86_64-linux-gnu/12/include/omp.h ] || [ -n "$(find /usr/lib/gcc -name omp.h 2>/dev/null | head -n 1)" ] || missing+=(libgomp1)

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}" >&2
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && apt-get install -y -qq "${missing[@]}" </dev/null
    else
        sudo apt-get update -qq && sudo apt-get install -y -qq "${missing[@]}" </dev/null
    fi
fi
