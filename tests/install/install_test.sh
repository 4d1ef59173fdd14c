#!/usr/bin/env bash
# Installs the build into a temporary prefix, runs the installed densest on
# a small graph (and the Python module, when built), and renders the
# installed manual pages without a warning.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in densest fista_solver fista_parallel_solver frankwolfe_solver graph_gen densest-plot-traces \
               densest-plot-set densest-gml-to-edges; do
    [ -x "$prefix/bin/$program" ] || { echo "not installed: bin/$program" >&2; exit 1; }
done
# The plot scripts run with the Python the build found.
python=$(sed -n 's/^DSG_PYTHON:FILEPATH=//p' "$build/CMakeCache.txt")
for script in densest-plot-traces densest-plot-set; do
    [ "$(head -n 1 "$prefix/bin/$script")" = "#!$python" ] ||
        { echo "bin/$script does not run $python: $(head -n 1 "$prefix/bin/$script")" >&2; exit 1; }
done

# K4 with a tail: the densest set is {0, 1, 2, 3}.
printf '0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n' > "$prefix/graph.txt"
"$prefix/bin/densest" --quiet --output "$prefix/set.txt" "$prefix/graph.txt" > "$prefix/summary.txt"
[ "$(cat "$prefix/set.txt")" = "$(printf '0\n1\n2\n3')" ] || { echo "wrong set: $(cat "$prefix/set.txt")" >&2; exit 1; }
"$prefix/bin/densest" --version | grep -Eq '^densest [0-9]+\.[0-9]+\.[0-9]+$'

# The Python package, when the build made it: under the prefix's
# site-packages, and importable from there.
if compgen -G "$build/python/densest/_core*.so" >/dev/null; then
    python=$(sed -n 's/^DSG_PYTHON:FILEPATH=//p' "$build/CMakeCache.txt")
    package=$(find "$prefix" -type d -path '*/site-packages/densest' | head -n 1)
    [ -n "$package" ] || { echo "not installed: the Python package densest" >&2; exit 1; }
    PYTHONPATH=$(dirname "$package") "$python" -c '
import densest
assert densest.densest_subgraph([(0, 1), (1, 2), (2, 0)]).fraction == (1, 1)' ||
        { echo "the installed Python package does not work" >&2; exit 1; }
fi

if ! command -v man >/dev/null; then
    echo "man is not installed: the manual pages are installed but not rendered" >&2
    exit 0
fi
for page in densest fista_solver fista_parallel_solver frankwolfe_solver; do
    file="$prefix/share/man/man1/$page.1"
    [ -f "$file" ] || { echo "not installed: share/man/man1/$page.1" >&2; exit 1; }
    # .so links resolve against the prefix's manual folder.
    warnings=$(cd "$prefix/share/man" && MANWIDTH=80 man --warnings -l "man1/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "man $page: $warnings" >&2; exit 1; }
    status=0
    text=$(cd "$prefix/share/man" && MANWIDTH=80 man -l "man1/$page.1" 2>"$prefix/man_errors") || status=$?
    grep -q "NAME" <<<"$text" ||
        { echo "man $page rendered no NAME section (status $status): $(head -c 300 "$prefix/man_errors")" >&2; exit 1; }
    if [ "$page" = densest ]; then
        for section in SUMMARY "HEADER AND COUNT LINE" "JSON KEYS" "EXIT STATUS"; do
            grep -qx "$section" <<<"$text" || { echo "man densest has no section $section" >&2; exit 1; }
        done
    fi
done
echo "installed and ran densest; the manual pages render"
