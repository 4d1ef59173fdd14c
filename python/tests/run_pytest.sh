#!/usr/bin/env bash
# Runs the module's tests with the given Python on the package in
# PACKAGE_PARENT (a build folder or an install target), against the densest
# program at CLI.
#   run_pytest.sh PYTHON PACKAGE_PARENT CLI [SHARED_DATA_DIR] [PYTEST_ARGS...]
# pytest's status 5 (no test collected) is a failure here: a suite that
# silently lost its tests must not pass.
set -uo pipefail
python=$1 package_parent=$2 cli=$3
data=${4:-}
shift $(($# < 4 ? $# : 4))
here=$(cd "$(dirname "$0")" && pwd)
if ! "$python" -c 'import pytest' 2>/dev/null; then
    echo "pytest is missing for $python (Debian: python3-pytest; tools/ensure_deps.sh installs it)" >&2
    exit 1
fi
PYTHONPATH="$package_parent${PYTHONPATH:+:$PYTHONPATH}" DENSEST_CLI="$cli" DSG_SHARED_DATA_DIR="$data" \
    "$python" -m pytest -p no:cacheprovider -q "$here" "$@"
status=$?
if [ $status -eq 5 ]; then
    echo "pytest collected no tests in $here" >&2
    exit 1
fi
exit $status
