"""graph_gen road: a simple planar grid graph with random diagonals and
removed edges, the same bytes for the same arguments.

    graph_gen_road_test.py GRAPH_GEN
"""
import collections
import subprocess
import sys

GEN = sys.argv[1]


def run(*args):
    return subprocess.run([GEN, *args], capture_output=True, check=False)


def edges_of(w, h, d, r, seed):
    out = run("road", str(w), str(h), str(d), str(r), str(seed))
    assert out.returncode == 0, out.stderr
    lines = out.stdout.decode().splitlines()
    n, m = map(int, lines[0].split())
    edges = [tuple(map(int, line.split())) for line in lines[1:]]
    assert n == w * h, (n, w, h)
    assert m == len(edges), (m, len(edges))
    return edges


def check_shape(w, h, edges):
    """Every edge joins grid neighbours or the two ends of a square's
    diagonal; no repeats, no loops, at most one diagonal a square, degree <= 8."""
    seen = set()
    squares = collections.Counter()
    degree = collections.Counter()
    for u, v in edges:
        a, b = min(u, v), max(u, v)
        assert (a, b) not in seen, ("repeated", a, b)
        seen.add((a, b))
        ax, ay, bx, by = a % w, a // w, b % w, b // w
        step = (bx - ax, by - ay)
        assert step in {(1, 0), (0, 1), (1, 1), (-1, 1)}, ("not a grid step", a, b)
        if step[1] == 1 and step[0] != 0:
            squares[(min(ax, bx), ay)] += 1
        degree[a] += 1
        degree[b] += 1
    assert all(count == 1 for count in squares.values()), "a square with two diagonals"
    assert max(degree.values(), default=0) <= 8
    return squares


def main():
    w, h = 37, 23
    # The full grid, and every square with a diagonal and no grid edge left.
    full = edges_of(w, h, 0, 0, 1)
    check_shape(w, h, full)
    assert len(full) == 2 * w * h - w - h, len(full)
    only_diagonals = edges_of(w, h, 1, 1, 1)
    assert len(check_shape(w, h, only_diagonals)) == (w - 1) * (h - 1)
    assert len(only_diagonals) == (w - 1) * (h - 1)
    # Both kinds of randomness at once, near the road-like setting; both
    # diagonal directions occur.
    mixed = edges_of(w, h, 0.3, 0.15, 7)
    check_shape(w, h, mixed)
    directions = {(max(u, v) - min(u, v)) for u, v in mixed}
    assert {w + 1, w - 1} <= directions, directions
    grid_edges = 2 * w * h - w - h
    assert 0.75 * grid_edges < len(mixed) - sum(1 for u, v in mixed if abs(u - v) in (w - 1, w + 1)) < 0.95 * grid_edges
    # One row or one column: no squares, a path.
    assert len(edges_of(1, 9, 1, 0, 3)) == 8
    assert len(edges_of(9, 1, 1, 0, 3)) == 8
    # Deterministic, and the seed matters; --binary writes the same edges.
    assert run("road", "30", "20", "0.3", "0.15", "4").stdout == run("road", "30", "20", "0.3", "0.15", "4").stdout
    assert run("road", "30", "20", "0.3", "0.15", "4").stdout != run("road", "30", "20", "0.3", "0.15", "5").stdout
    binary = run("--binary", "road", "30", "20", "0.3", "0.15", "4").stdout
    text = run("road", "30", "20", "0.3", "0.15", "4").stdout.decode().splitlines()[1:]
    pairs = [(int.from_bytes(binary[i:i + 4], "little"), int.from_bytes(binary[i + 4:i + 8], "little"))
             for i in range(0, len(binary), 8)]
    assert pairs == [tuple(map(int, line.split())) for line in text]
    # Bad arguments: the usage exit status and one message.
    for args in (["0", "5", "0.1", "0.1"], ["5", "5", "1.5", "0.1"], ["5", "5", "0.1"], ["5", "5", "0.1", "-1"]):
        out = run("road", *args)
        assert out.returncode == 2 and out.stdout == b"", (args, out)
        assert out.stderr.startswith(b"graph_gen: "), out.stderr
    assert b"road W H D R [SEED]" in run("--help").stdout
    print("graph_gen road: planar grid graphs as described")


main()
