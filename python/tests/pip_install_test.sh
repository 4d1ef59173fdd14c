#!/usr/bin/env bash
# Installs the package as the README does, with pip, offline and without
# build isolation, into a temporary folder, and uses what was installed.
#   pip_install_test.sh PYTHON PACKAGE_SOURCE_DIR CMAKE_BUILD_DIR
set -euo pipefail
python=$1 source=$2 build=$3
target=$(mktemp -d)
trap 'rm -rf "$target"' EXIT

DENSEST_CMAKE_BUILD_DIR="$build" "$python" -m pip install --quiet --disable-pip-version-check --no-index \
    --no-build-isolation --no-deps --target "$target" "$source" >"$target/pip.log" 2>&1 ||
    { cat "$target/pip.log" >&2; exit 1; }

cd "$target"
PYTHONPATH="$target" "$python" - "$target" <<'PYTHON'
import pathlib
import sys

import densest

installed = pathlib.Path(sys.argv[1]) / "densest"
assert pathlib.Path(densest.__file__).parent == installed, densest.__file__
for name in ["_core.pyi", "py.typed"]:
    assert (installed / name).is_file(), f"not installed: {name}"
# The K4 with a tail 3 - 4.
result = densest.densest_subgraph([(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3), (3, 4)])
assert result.vertices == [0, 1, 2, 3] and result.fraction == (3, 2), result
# NetworkX (3.2 and later) finds the backend by the installed entry point.
from importlib.metadata import entry_points

declared = entry_points(group="networkx.backends") if sys.version_info >= (3, 10) else \
    entry_points().get("networkx.backends", [])
backend = [point for point in declared if point.name == "densest"]
assert len(backend) == 1 and backend[0].value == "densest.nx:backend_interface", declared
assert backend[0].load().densest_subgraph([(0, 1), (1, 2), (2, 0), (2, 3)]) == (1.0, {0, 1, 2, 3})
print("pip installed densest", densest.__version__, "and it ran:", result)
PYTHON
