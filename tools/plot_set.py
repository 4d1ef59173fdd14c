#!/usr/bin/env python3
"""Draw a vertex set found by densest among its neighbours (PNG), so that
one sees why it is dense.

A small set (at most --drawn vertices) is drawn as its induced subgraph
among its neighbours: set vertices in red, the neighbours with the most
edges into the set in grey. A larger one is drawn as the adjacency matrix
of the set and its neighbours, ordered by core number in that subgraph
(the set's vertices first among equals), each pixel the share of vertex
pairs it covers that are edges: the set is the dark block at the top left.

Usage:
  plot_set.py [-o OUT.png] [--format F] [--drawn N] [--neighbours N]
              [--title TEXT] GRAPH SET

GRAPH is read as `densest GRAPH` reads it (with the densest Python
module); SET holds one vertex per line, ids or names, as
`densest --output SET GRAPH` writes it.
Needs matplotlib and networkx (Debian: apt-get install python3-matplotlib
python3-networkx).
"""

import argparse
import os
import sys

NAME = os.path.basename(sys.argv[0]) or "plot_set.py"


def import_densest():
    """The densest module: installed, or beside this script (an installed
    prefix's site-packages, a build folder)."""
    try:
        import densest
        return densest
    except ImportError:
        pass
    here = os.path.dirname(os.path.realpath(__file__))
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    for folder in [os.path.join(here, "..", "lib", version, "site-packages"), os.path.join(here, "..", "build", "python")]:
        if os.path.isdir(os.path.join(folder, "densest")):
            sys.path.append(folder)
            try:
                import densest
                return densest
            except ImportError:
                sys.path.remove(folder)
    return None


def read_set(path, named):
    """The vertices of a set file, in its order: names, or integer ids."""
    with open(path, encoding="utf-8", newline="") as text:
        lines = text.read().splitlines()
    members = []
    for number, line in enumerate(lines, 1):
        if not line:
            continue
        if named:
            members.append(line)
            continue
        try:
            members.append(int(line))
        except ValueError:
            raise ValueError(f"{path}: line {number}: not a vertex id: {line!r} (the graph has integer ids)") from None
    if not members:
        raise ValueError(f"{path}: the set holds no vertices")
    return members


def edge_ids(graph):
    """The graph's edges as an (m, 2) array of ids, and the name of each id
    (None for a graph of integer ids)."""
    import numpy as np

    edges = graph.edges()
    if not graph.named:
        return np.asarray(edges, dtype=np.int64).reshape(-1, 2), None
    number = {}
    flat = [number.setdefault(name, len(number)) for pair in edges for name in pair]
    names = list(number)
    return np.array(flat, dtype=np.int64).reshape(-1, 2), names


def shown_vertices(edges, n, members, limit):
    """The set's vertices, then at most `limit` neighbours, those with the
    most edges into the set first (ties to the smaller id); and how many
    neighbours the set has."""
    import numpy as np

    in_set = np.zeros(n, dtype=bool)
    in_set[members] = True
    a, b = edges[:, 0], edges[:, 1]
    outward = np.concatenate([b[in_set[a] & ~in_set[b]], a[in_set[b] & ~in_set[a]]])
    into_set = np.bincount(outward, minlength=n)
    neighbours = np.flatnonzero(into_set)
    order = np.lexsort((neighbours, -into_set[neighbours]))
    return np.concatenate([np.asarray(members, dtype=np.int64), neighbours[order][:limit]]), len(neighbours)


def induced(edges, vertices):
    """The nx.Graph on `vertices` with the edges among them."""
    import networkx as nx
    import numpy as np

    inside = np.zeros(int(max(edges.max(initial=0), vertices.max(initial=0))) + 1, dtype=bool)
    inside[vertices] = True
    kept = edges[inside[edges[:, 0]] & inside[edges[:, 1]]]
    G = nx.Graph()
    G.add_nodes_from(vertices.tolist())
    G.add_edges_from(kept.tolist())
    return G


def draw_small(axes, G, members, names):
    import networkx as nx

    in_set = set(members)
    inner = [e for e in G.edges if e[0] in in_set and e[1] in in_set]
    outer = [e for e in G.edges if not (e[0] in in_set and e[1] in in_set)]
    # The set's vertices start on a circle inside the neighbours' ring, so
    # that the layout keeps them together.
    start = nx.shell_layout(G, [list(members), [v for v in G if v not in in_set]] if len(G) > len(members)
                            else [list(members)])
    position = nx.spring_layout(G, pos=start, seed=1, iterations=60)
    nx.draw_networkx_edges(G, position, edgelist=outer, ax=axes, edge_color="#bbbbbb", width=0.6)
    nx.draw_networkx_edges(G, position, edgelist=inner, ax=axes, edge_color="#b2182b", width=1.2)
    others = [v for v in G if v not in in_set]
    nx.draw_networkx_nodes(G, position, nodelist=others, ax=axes, node_color="#dddddd", edgecolors="#888888",
                           node_size=90)
    nx.draw_networkx_nodes(G, position, nodelist=list(members), ax=axes, node_color="#d6604d",
                           edgecolors="#67001f", node_size=160)
    label = (lambda v: names[v]) if names else str
    nx.draw_networkx_labels(G, position, labels={v: label(v) for v in G}, ax=axes, font_size=6)
    axes.set_axis_off()


def draw_large(axes, figure, G, members, pixels):
    import networkx as nx
    import numpy as np

    core = nx.core_number(G)
    in_set = set(members)
    order = sorted(G, key=lambda v: (-core[v], v not in in_set, -G.degree(v), v))
    position = {v: k for k, v in enumerate(order)}
    size = len(order)
    rows = np.array([position[u] for u, v in G.edges] + [position[v] for u, v in G.edges], dtype=np.int64)
    cols = np.array([position[v] for u, v in G.edges] + [position[u] for u, v in G.edges], dtype=np.int64)
    bins = min(size, pixels)
    edges_in, _, _ = np.histogram2d(rows, cols, bins=bins, range=[[0, size], [0, size]])
    # Pairs of vertices each pixel covers, so that a pixel is a share.
    per_bin = np.histogram(np.arange(size), bins=bins, range=(0, size))[0].astype(float)
    share = edges_in / np.maximum(np.outer(per_bin, per_bin), 1)
    image = axes.imshow(share, cmap="Greys", vmin=0, vmax=max(share.max(), 1e-9), interpolation="nearest",
                        extent=(0, size, size, 0))
    figure.colorbar(image, ax=axes, fraction=0.046, pad=0.02, label="share of pairs that are edges")
    # Where the set's vertices are along the axes: a red tick for each.
    marks = [position[v] for v in members]
    axes.scatter(marks, [-0.012 * size] * len(marks), marker="|", color="#b2182b", s=12, clip_on=False)
    axes.scatter([-0.012 * size] * len(marks), marks, marker="_", color="#b2182b", s=12, clip_on=False)
    axes.set_xlim(0, size)
    axes.set_ylim(size, 0)
    axes.set_xlabel("vertices by core number, highest first (red ticks: the set)")
    axes.set_ylabel("same order")


def main(argv):
    parser = argparse.ArgumentParser(description="Draw a densest vertex set among its neighbours (PNG).")
    parser.add_argument("graph", metavar="GRAPH", help="the graph file, as densest reads it")
    parser.add_argument("set", metavar="SET", help="the set, one vertex per line (densest --output)")
    parser.add_argument("-o", "--output", default="densest_set.png", help="PNG to write (default densest_set.png)")
    parser.add_argument("--format", default="auto", help="the graph's format, as densest --format (default auto)")
    parser.add_argument("--drawn", type=int, default=60,
                        help="sets of at most this many vertices are drawn as a graph, larger ones as a matrix")
    parser.add_argument("--neighbours", type=int, default=None,
                        help="at most this many neighbours shown (default: 30 for a drawn set, "
                             "twice the set's size, at least 200, for a matrix)")
    parser.add_argument("--title", default=None, help="title of the plot (default: the file and the density)")
    args = parser.parse_args(argv)

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        import networkx  # noqa: F401
        import numpy  # noqa: F401
    except ImportError as missing:
        print(f"{NAME}: {missing.name} is not installed for {sys.executable} (on Debian: apt-get install "
              "python3-matplotlib python3-networkx)", file=sys.stderr)
        return 1
    densest = import_densest()
    if densest is None:
        print(f"{NAME}: the densest Python module is not importable by {sys.executable} "
              "(pip install the python/ folder, or set PYTHONPATH to the folder that holds densest/)",
              file=sys.stderr)
        return 1

    try:
        graph = densest.read(args.graph, args.format)
        edges, names = edge_ids(graph)
        labels = read_set(args.set, graph.named)
        if names is None:
            ids = labels
            outside = [v for v in ids if not 0 <= v < graph.n]
        else:
            number = {name: k for k, name in enumerate(names)}
            outside = [v for v in labels if v not in number]
            ids = [number.get(v, -1) for v in labels]
        if outside:
            raise ValueError(f"{args.set}: vertex {outside[0]!r} is not in {args.graph}")
        if len(set(ids)) != len(ids):
            raise ValueError(f"{args.set}: a vertex is listed twice")
    except (OSError, ValueError, MemoryError) as error:
        print(f"{NAME}: {error}", file=sys.stderr)
        return 1

    small = len(ids) <= args.drawn
    limit = args.neighbours if args.neighbours is not None else (30 if small else max(2 * len(ids), 200))
    n = max(graph.n, len(names) if names else 0)
    vertices, neighbour_count = shown_vertices(edges, n, ids, limit)
    G = induced(edges, vertices)
    inner_edges = sum(1 for u, v in G.subgraph(ids).edges)
    inner_degree = min(d for _, d in G.subgraph(ids).degree)
    shown = len(vertices) - len(ids)

    figure, axes = plt.subplots(figsize=(9, 8.5), constrained_layout=True)
    if small:
        draw_small(axes, G, ids, names)
    else:
        draw_large(axes, figure, G, ids, pixels=600)
    title = args.title or os.path.basename(args.graph)
    axes.set_title(f"{title}: {len(ids)} vertices, {inner_edges} edges, density {inner_edges / len(ids):.4g} "
                   f"edges per vertex\nevery set vertex has at least {inner_degree} neighbours in the set; "
                   f"{shown} of its {neighbour_count} neighbours shown (most edges into the set)", fontsize=10, pad=14)
    temporary = args.output + ".part"
    try:
        figure.savefig(temporary, dpi=110, format="png")
        os.replace(temporary, args.output)
    except OSError as error:
        print(f"{NAME}: {error}", file=sys.stderr)
        return 1
    print(f"{NAME}: wrote {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
