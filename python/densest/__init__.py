"""The densest subgraph of a graph, proved optimal.

One call runs the same pipeline as the ``densest`` command line on a graph
already in memory::

    import networkx as nx
    import densest

    result = densest.densest_subgraph(nx.karate_club_graph())
    print(result.vertices, result.fraction, result.optimal)

The density of a vertex set S is |E(S)| / |S|, the number of edges with both
ends in S over the number of vertices, in the simple undirected graph of the
input: self-loops and repeated pairs are dropped, and a directed edge u -> v
is the undirected edge {u, v}.

With weights (``weight=``, ``vertex_weight=``), the density of S is
(w(E(S)) + a(S)) / |S|: the weights of the edges with both ends in S and
the vertex weights of S, over |S|. Weights are read exactly, as the command
line reads them: an int is itself, a float is the decimal its ``repr``
prints (``0.1`` is 1/10, not the binary double nearest to it; a NumPy
float16 or float32 the decimal it prints in its own precision, so
``np.float32(0.7)`` is 7/10), a
``decimal.Decimal`` is the decimal it holds; repeated pairs (parallel edges,
u -> v beside v -> u) add their weights and a self-loop's weight goes to
its vertex. Negative, NaN and infinite weights are refused (with negative
weights the problem is NP-hard).

``densest.nx.densest_subgraph(G)`` is the same answer in the shape of
``networkx.approximation.densest_subgraph``, ``(density, set_of_nodes)``.
"""

from __future__ import annotations

import decimal
import numbers
import os
import sys
import warnings
from array import array
from fractions import Fraction
from itertools import chain
from typing import Any, Callable, Dict, Hashable, Iterable, List, Optional, Tuple

from . import _core
from ._core import Graph

__all__ = ["densest_subgraph", "decompose", "top_densest", "read", "DensestResult", "DenseRegion", "Regions",
           "Graph", "__version__"]
__version__: str = _core.__version__


class DensestResult:
    """The densest vertex set found, and what is proved about it.

    Attributes:
        vertices: the set, as the caller's vertex labels. Integer ids (arrays,
            sparse matrices, files) come ascending and a file's vertex names in
            byte order, as the command line writes them; NetworkX nodes in the
            graph's node order; the labels of an iterable of pairs in the order
            they first appear.
        edges: the set's edges (both ends in the set), each once, as pairs
            ``(u, v)`` of the caller's vertex labels; self-loops and repeated
            pairs are not among them (see ``subgraph``). The list is made
            when first read.
        density: ``len(E(S)) / len(S)`` as a float (0.0 without edges).
        fraction: the density as a reduced fraction ``(numerator,
            denominator)`` of integers, computed from the set's edge and
            vertex counts.
        upper_bound: no vertex set of the graph has a higher density (the
            density itself when optimal).
        optimal: True when the density is proved to be the maximum, and
            only then: by the exact mode's minimum cut, whose set is the
            largest densest set (the union of all of them), or by an upper
            bound equal to the density exactly (as on a graph without
            edges, whose set is all its vertices). Bounds that are only
            close are not a proof. The command line's ``"optimal"`` is the
            same.
        gap: ``(upper_bound - density) / upper_bound``, 0 when optimal.
        iterations: iterations of the certified solver (0 in the exact mode).
        rounds: minimum cuts the exact mode made (0 with ``exact=False``).
        seconds: time spent solving (after the graph was converted).
        threads: threads the run used.
        stopped_by: why the run stopped: ``"optimal"`` (the exact mode's
            proof), ``"gap"`` (the certified gap was reached),
            ``"iterations"`` (the solver's iteration limit), ``"time"``
            (time_limit) or ``"interrupt"`` (Ctrl-C; see densest_subgraph).
        self_loops_dropped: self-loops of the input, which are no edges of
            the simple graph: NetworkX's ``G.subgraph(S).number_of_edges()``
            counts them, the density here does not.
        repeated_pairs_dropped: edges of the input whose pair of vertices
            came before (parallel edges, u -> v beside v -> u), counted once.
    """

    __slots__ = ("vertices", "_edges", "density", "fraction", "upper_bound", "optimal", "gap", "iterations", "rounds",
                 "seconds", "threads", "stopped_by", "self_loops_dropped", "repeated_pairs_dropped")

    def __init__(self, vertices: List[Any], fraction: Tuple[int, int], density: float, upper_bound: float,
                 optimal: bool, gap: float, iterations: int, rounds: int, seconds: float, threads: int,
                 stopped_by: str, self_loops_dropped: int = 0, repeated_pairs_dropped: int = 0,
                 edges: "Optional[List[Tuple[Any, Any]] | Callable[[], List[Tuple[Any, Any]]]]" = None) -> None:
        self.vertices = vertices
        # A callable makes the list when .edges is first read.
        self._edges = [] if edges is None else edges
        self.fraction = fraction
        self.density = density
        self.upper_bound = upper_bound
        self.optimal = optimal
        self.gap = gap
        self.iterations = iterations
        self.rounds = rounds
        self.seconds = seconds
        self.threads = threads
        self.stopped_by = stopped_by
        self.self_loops_dropped = self_loops_dropped
        self.repeated_pairs_dropped = repeated_pairs_dropped

    @property
    def edges(self) -> List[Tuple[Any, Any]]:
        if callable(self._edges):
            self._edges = self._edges()
        return self._edges

    @edges.setter
    def edges(self, edges: List[Tuple[Any, Any]]) -> None:
        self._edges = edges

    def subgraph(self, graph: Any) -> Any:
        """The set's subgraph of the NetworkX graph ``graph`` it was found in,
        as the simple graph the density counts: a new undirected
        ``networkx.Graph`` of the set's vertices (with their attributes) and
        the edges among them, without self-loops, parallel edges or a second
        direction, so that ``H.number_of_edges() / H.number_of_nodes()`` is
        the density. (``graph.subgraph(result.vertices)`` keeps them all.)"""
        import networkx as nx

        sub = nx.Graph(graph.subgraph(self.vertices))
        sub.remove_edges_from(list(nx.selfloop_edges(sub)))
        return sub

    def __repr__(self) -> str:
        shown = ", ".join(repr(v) for v in self.vertices[:8])
        if len(self.vertices) > 8:
            shown += ", ..."
        num, den = self.fraction
        proof = "optimal" if self.optimal else f"gap {self.gap:.3g}, upper bound {self.upper_bound:.10g}"
        work = _count(self.rounds, "minimum cut") if self.rounds else _count(self.iterations, "iteration")
        dropped = "".join(f", {_count(number, thing)} dropped" for number, thing in
                          [(self.self_loops_dropped, "self-loop"), (self.repeated_pairs_dropped, "repeated pair")]
                          if number)
        return (f"DensestResult(density {num}/{den} = {self.density:.10g}, {proof}, "
                f"{_count(len(self.vertices), 'vertex', 'vertices')} [{shown}], {work}, {self.seconds:.3g} s, "
                f"stopped by {self.stopped_by}{dropped})")


def _count(number: int, thing: str, things: Optional[str] = None) -> str:
    return f"{number} {thing if number == 1 else things or thing + 's'}"


def read(path: "os.PathLike[str] | str", format: str = "auto", *, delimiter: str = "auto",
         header: str = "auto", weighted: bool = False, weight_column: "Optional[int | str]" = None,
         vertex_weights: "Optional[os.PathLike[str] | str]" = None,
         memory_budget: Optional[int] = None) -> Graph:
    """Read a graph file as the ``densest`` command line reads it.

    Args:
        path: the file; gzip-compressed or not (told by its first bytes).
        format: ``"auto"`` (told apart by content, as ``--format auto``),
            ``"native"`` (``n m`` then m pairs of ids), ``"edgelist"`` (one
            edge per line, ``#``/``%`` comments, integer ids or vertex
            names), ``"snap"`` (the same, and a first line ``N M`` that fits
            the file is a count line, as under ``"auto"``), ``"mtx"``
            (Matrix Market coordinate, 1-based), ``"bin32"`` (pairs of
            little-endian 32-bit ids, never told by content) or ``"bin32w"``
            (the same, each pair followed by its weight, a little-endian
            unsigned 32-bit integer). In the text formats a line ends at an
            LF, a CR or a CRLF pair.
        delimiter: what separates an edge list's fields, as ``--delimiter``:
            ``","``, ``"tab"``, ``";"`` (one of them between fields; blanks
            inside a field are part of the name, trimmed at its ends),
            ``"blank"`` (runs of blanks), or ``"auto"``: a comma or semicolon
            found on most of the first 10 data lines, else a tab found on
            each of them, else blanks. The one used is ``Graph.delimiter``.
        header: whether an edge list's first line is column names, as
            ``--header``: ``"yes"``, ``"no"`` or ``"auto"`` (the usual
            names, words above ids, a non-number above a numeric third
            column, or names that occur nowhere else). What it was read as
            is ``Graph.first_line`` (``"column names"``, ``"counts"``,
            ``"edge"``), the names ``Graph.column_names``.
        memory_budget: the most memory (bytes) the reading may take, as the
            growth of the process's resident memory while it reads (default:
            the memory the machine has available when it starts), so that an
            input that never ends (a FIFO, a device) ends in MemoryError
            instead of taking all memory.
        weighted: read the edges' weights, as ``densest --weighted``: an
            edge list's third field (or ``weight_column``), a Matrix Market
            file's values (real or integer), a native file's ``u v w``
            lines; ``"bin32w"`` records always carry theirs.
        weight_column: the edge list's column of the weights, as
            ``--weight-column``: its number (from 1, at least 3) or its name
            in the header line.
        vertex_weights: a file of lines ``vertex weight``, as
            ``--vertex-weights``.

    Returns:
        A Graph (simple: self-loops and repeated pairs dropped and counted in
        its attributes) for densest_subgraph(); its vertices are the file's
        ids, or its names (``str``) for an edge list of names.

    Raises:
        OSError: the file cannot be opened.
        ValueError: unknown format, delimiter or header (or a delimiter or
            header for a format that is no edge list), or input that cannot
            be used; the message
            is the command line's, ``PATH: line L: what``.
        MemoryError: the graph does not fit in memory, or the reading took
            more than ``memory_budget``.
        KeyboardInterrupt: Ctrl-C while the file is opened (a FIFO waits
            for a writer) or read.
    """
    _check_memory_budget(memory_budget)
    if not isinstance(weighted, bool):
        raise TypeError(f"weighted needs True or False, not {weighted!r}")
    column = "" if weight_column is None else str(weight_column)
    vertex_file = "" if vertex_weights is None else os.fsdecode(os.fspath(vertex_weights))
    return _core.read(os.fsdecode(os.fspath(path)), format, delimiter, header, memory_budget, weighted, column,
                      vertex_file)


def densest_subgraph(graph: Any, *, weight: Any = None, vertex_weight: Optional[Hashable] = None,
                     exact: Optional[bool] = None, gap: Optional[float] = None,
                     solver: Optional[str] = None, threads: Optional[int] = None,
                     time_limit: Optional[float] = None,
                     memory_budget: Optional[int] = None) -> DensestResult:
    """The densest vertex set of ``graph``, proved optimal by default.

    Args:
        graph: one of
            - a NetworkX graph (Graph, DiGraph, MultiGraph, MultiDiGraph):
              node labels are kept (any hashable); directed edges count as
              undirected, and parallel edges and self-loops are dropped;
            - a SciPy sparse matrix or array, square: vertex i is row i, and
              every stored entry (i, j) with i != j is the edge {i, j},
              whatever its value (its pattern as an undirected graph);
            - a NumPy integer array of shape (m, 2), of any integer type and
              byte order (or another object with a 2-D integer buffer in the
              machine's byte order): one edge per row, the values are the
              vertex ids. It is read in place, without a copy, unless its
              bytes are in the other order: those are swapped into a copy;
            - a Graph from densest.read();
            - any iterable of pairs ``(u, v)`` of hashable labels.
        weight: the edge weights (see the module's text for what a weight
            is and how they are read):
            - a NetworkX graph: the name of the edge attribute that holds
              them (NetworkX's convention); an edge without it weighs 1;
            - a NumPy edge array or an iterable of pairs: a sequence of m
              weights, one per edge in their order;
            - a SciPy matrix: ``True`` takes each stored value as the weight
              of its entry; (i, j) and (j, i) both stored add up, as
              repeated pairs do, so pass ``scipy.sparse.triu(A)`` for a
              symmetric adjacency matrix that lists each edge twice;
            - a densest.Graph carries the weights it was read with.
            Without it, weights the graph carries (an edge attribute
            ``"weight"``, a matrix's values other than 1) are ignored, with
            a warning.
        vertex_weight: a NetworkX graph only: the name of the node attribute
            that holds each vertex's weight; a node without it weighs 0.
        exact: True or False (a bool; anything else is a TypeError). True
            proves the optimum, as the command line does by default:
            peeling, the core that holds every densest set, and minimum cuts
            until one proves that no set is denser. When the core's cut does
            not fit in ``memory_budget``, a RuntimeWarning says so and the
            certified gap is used instead. False: the certified gap only
            (``densest --gap``). Default: True, unless ``gap`` is given.
        gap: the certified gap, as ``densest --gap``: giving it runs the
            certified gap (exact=False; with exact=True it is a
            ValueError), which stops at the first solver iteration whose
            certified relative gap ``(upper - lower) / upper`` is at most
            this, a number from 0 to 1 (0.02 for 2 %). Default: the command
            line's, 1e-4, also for the exact mode's fallback.
        solver: the certified gap's solver: ``"fista"``,
            ``"fista-parallel"`` (default) or ``"frankwolfe"``. As
            ``densest --solver``, it does not choose the mode: without
            ``gap`` or ``exact=False`` the exact mode runs, and the solver
            is the one its fallback would use.
        threads: at most this many threads (1 to 1024; default: as the
            command line, about one per 100000 edges up to one per core, or
            what OMP_NUM_THREADS says); fewer when the address space has
            no room for their stacks. Results do not depend on it.
        time_limit: stop after this many seconds of solving with the best set
            so far (checked after every step and every few thousand
            operations inside one). As on the command line, the seconds
            count from the start of solving; reading is not counted.
        memory_budget: the bytes the exact mode's minimum cuts may take, a
            whole number above 0, as ``densest --memory-budget``. Default:
            the memory the machine has available when the solve starts.

    Returns:
        A DensestResult.

    Raises:
        ValueError: a weight that cannot be used (negative, NaN, infinite,
            not a number), naming its edge or vertex; input or settings
            that cannot be used (a graph without
            vertices, a matrix that is not square, an array that is not of
            shape (m, 2), an unknown solver, a gap above 1, a gap with
            exact=True, ...), with the command line's messages.
        TypeError: ``graph`` is none of the kinds above, or a setting is of
            the wrong type (``exact`` not a bool, a bool as a number).
        MemoryError: the graph does not fit in memory.
        KeyboardInterrupt: Ctrl-C while solving. The run stops within a
            fraction of a second, inside its current step; the exception's
            ``partial_result`` attribute holds the best set found until then
            (a DensestResult with ``stopped_by == "interrupt"``, not proved
            optimal). A Ctrl-C that comes once the run is complete raises it
            too, with the finished result attached (``stopped_by`` saying
            how it ended, ``"optimal"`` when proved).
        RuntimeError: a result that failed its own check (a fault of the
            program, never seen).

    The interpreter lock is released while the graph is converted and
    solved, so other Python threads run meanwhile.
    """
    exact_mode = _exact_mode(exact, gap)
    _check_number("gap", gap)
    _check_number("threads", threads, whole=True)
    _check_number("time_limit", time_limit)
    _check_memory_budget(memory_budget)
    prepared, labels = _prepare(graph, weight, vertex_weight)
    try:
        raw = _core.solve(prepared, exact=exact_mode, gap=gap, solver=solver, threads=threads,
                          time_limit=time_limit, memory_budget=memory_budget)
    except BaseException as stopped:
        partial = getattr(stopped, "_densest_partial", None)
        if partial is not None:
            stopped.partial_result = _result(partial, labels, prepared)
            del stopped._densest_partial
        raise
    return _result(raw, labels, prepared)


class DenseRegion:
    """One level of the density decomposition, or one of the top sets.

    Attributes:
        rank: 1 for the densest, then 2, 3, ...
        vertices: the vertices (added at this level, for a level), as the
            caller's labels, in the order of ``DensestResult.vertices``.
        edges: the edges added at this level (both ends in it or the levels
            before, not both before), or a set's edges (both ends in it).
        fraction: the density ``edges / len(vertices)`` as a reduced
            ``(numerator, denominator)``; on a weighted graph the weighted
            density ``weight / len(vertices)``, in the weights' own terms.
        density: the same as a float.
        weight: on a weighted graph, the set's weight (its edges' weights
            plus its vertices' weights; for a level, the weight it adds) as
            a reduced ``(numerator, denominator)``; None on an unweighted
            one.
        proved: True when a minimum cut proves it. False when its cut
            needed more than ``memory_budget``: a top set is then the
            certified gap's set of the graph left, and a level (the last
            one) the vertices left to place with the density they add.
        upper: None when proved; otherwise a certified upper bound on the
            density the set or level should have.
    """

    __slots__ = ("rank", "vertices", "edges", "fraction", "density", "weight", "proved", "upper")

    def __init__(self, rank: int, vertices: List[Any], edges: int, fraction: Tuple[int, int],
                 weight: Optional[Tuple[int, int]] = None, upper: Optional[float] = None) -> None:
        self.rank = rank
        self.vertices = vertices
        self.edges = edges
        self.fraction = fraction
        self.density = fraction[0] / fraction[1]
        self.weight = weight
        self.proved = upper is None
        self.upper = upper

    def __repr__(self) -> str:
        num, den = self.fraction
        return (f"DenseRegion(rank {self.rank}, density {num}/{den} = {self.density:.10g}, "
                f"{_count(len(self.vertices), 'vertex', 'vertices')}, {_count(self.edges, 'edge')})")


class Regions:
    """The levels of a decomposition (``decompose``) or the top sets
    (``top_densest``), each proved by minimum cuts.

    Attributes:
        regions: the levels or sets, the densest first (DenseRegion each).
        density_of: each vertex placed in a region -> that region's
            density, an exact ``fractions.Fraction``.
        complete: every level was found (``decompose``), or no edge was left
            after the last set (``top_densest``; with weights: the graph
            left weighs nothing).
        stopped_by: ``"optimal"`` when everything asked for was proved,
            ``"time"`` (time_limit) or ``"interrupt"`` (Ctrl-C) when the
            run stopped early with the regions proved before.
        seconds: time spent solving; threads: threads the run used.
    """

    __slots__ = ("regions", "density_of", "complete", "stopped_by", "seconds", "threads")

    def __init__(self, raw: dict, labels: Optional[List[Hashable]]) -> None:
        self.regions = []
        for rank, region in enumerate(raw["regions"], start=1):
            vertices = region["vertices"] if labels is None else [labels[i] for i in region["vertices"]]
            weight = region["weight"]
            self.regions.append(DenseRegion(rank, vertices, region["edges"], tuple(region["fraction"]),
                                            None if weight is None else tuple(weight), region["upper"]))
        self.density_of: Dict[Any, Fraction] = {}
        for region in self.regions:
            density = Fraction(*region.fraction)
            for vertex in region.vertices:
                self.density_of[vertex] = density
        self.complete = raw["complete"]
        self.stopped_by = raw["stopped_by"]
        self.seconds = raw["seconds"]
        self.threads = raw["threads"]

    def __len__(self) -> int:
        return len(self.regions)

    def __iter__(self) -> Any:
        return iter(self.regions)

    def __getitem__(self, index: int) -> DenseRegion:
        return self.regions[index]

    def __repr__(self) -> str:
        shown = ", ".join(f"{r.fraction[0]}/{r.fraction[1]}" for r in self.regions[:5])
        if len(self.regions) > 5:
            shown += ", ..."
        return (f"Regions({len(self.regions)} [{shown}], complete {self.complete}, stopped by {self.stopped_by}, "
                f"{self.seconds:.3g} s)")


def _check_count(name: str, value: Any, optional: bool) -> None:
    if value is None and optional:
        return
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} needs a whole number, not {value!r}")
    if not 1 <= value <= 2**31 - 1:
        raise ValueError(f"{name} needs a whole number from 1 to {2**31 - 1}, not {value!r}")


def _regions(run: Any, graph: Any, most: int, threads: Optional[int], time_limit: Optional[float],
             weight: Any = None, vertex_weight: Optional[Hashable] = None,
             memory_budget: Optional[int] = None) -> Regions:
    _check_number("threads", threads, whole=True)
    _check_number("time_limit", time_limit)
    _check_memory_budget(memory_budget)
    prepared, labels = _prepare(graph, weight, vertex_weight)
    try:
        raw = run(prepared, most, threads=threads, time_limit=time_limit, memory_budget=memory_budget)
    except BaseException as stopped:
        partial = getattr(stopped, "_densest_partial", None)
        if partial is not None:
            stopped.partial_result = Regions(partial, labels)
            del stopped._densest_partial
        raise
    return Regions(raw, labels)


def decompose(graph: Any, *, levels: Optional[int] = None, weight: Any = None,
              vertex_weight: Optional[Hashable] = None, threads: Optional[int] = None,
              time_limit: Optional[float] = None, memory_budget: Optional[int] = None) -> Regions:
    """The density decomposition of ``graph``, as ``densest --decompose``.

    Nested levels B1, B2, ..., the whole graph last: B1 is the largest
    densest set, and each next level adds the vertices X that maximise the
    density of what they add, ``(|E(B + X)| - |E(B)|) / |X|`` (the largest
    such X). Level densities strictly decrease; each is an exact fraction,
    proved by a minimum cut.

    Args:
        graph: as for ``densest_subgraph``.
        levels: stop after this many of the densest levels (as ``--levels``);
            default: all of them.
        weight, vertex_weight: as for ``densest_subgraph``: the densities
            are then weighted ones, (W(B + X) - W(B)) / |X| with W the
            edges' weights plus the vertices' weights.
        threads, time_limit: as for ``densest_subgraph``; a run stopped by
            the time limit returns the levels proved before it.
        memory_budget: as for ``densest_subgraph``: a level whose test
            needs more ends the decomposition, not proved, with its bound
            (``DenseRegion.proved``, ``upper``; ``stopped_by`` is then
            "memory_budget"). Unweighted graphs only: the weighted levels
            make every cut.

    Returns:
        Regions, whose ``regions`` are the levels in order (each with the
        vertices it adds) and whose ``density_of`` maps every vertex placed
        to its level's density.

    Raises:
        as ``densest_subgraph``; KeyboardInterrupt carries the levels proved
        before it as ``partial_result``.
    """
    _check_count("levels", levels, optional=True)
    return _regions(lambda g, most, **kw: _core.decompose(g, levels=most, **kw), graph, levels or 0, threads,
                    time_limit, weight, vertex_weight, memory_budget)


def top_densest(graph: Any, k: int, *, weight: Any = None, vertex_weight: Optional[Hashable] = None,
                threads: Optional[int] = None, time_limit: Optional[float] = None,
                memory_budget: Optional[int] = None) -> Regions:
    """``k`` disjoint dense sets of ``graph``, as ``densest --top K``: the
    largest densest set, then the largest densest set of the graph left once
    its vertices (and their edges) are removed, and so on, each proved by a
    minimum cut; fewer than ``k`` when no edge is left (``complete`` is then
    True). With weights, the densities are weighted ones, and the rounds
    end once the graph left weighs nothing.

    Args:
        graph: as for ``densest_subgraph``.
        k: the most sets, a whole number from 1.
        weight, vertex_weight: as for ``densest_subgraph``; a removed set's
            vertex weights leave with it.
        threads, time_limit: as for ``densest_subgraph``.
        memory_budget: as for ``densest_subgraph``: a set whose cut needs
            more is the certified gap's set of the graph left, not proved,
            with its bound (``DenseRegion.proved``, ``upper``), and the
            rounds go on. Unweighted graphs only.

    Returns:
        Regions, whose ``regions`` are the sets in order and whose
        ``density_of`` maps every vertex in a set to its set's density.
    """
    _check_count("k", k, optional=False)
    return _regions(lambda g, most, **kw: _core.top_densest(g, k=most, **kw), graph, k, threads, time_limit,
                    weight, vertex_weight, memory_budget)


def _check_memory_budget(memory_budget: Any) -> None:
    """A memory budget is None or a whole number of bytes above 0."""
    if memory_budget is not None and (isinstance(memory_budget, bool) or not isinstance(memory_budget, int)
                                      or memory_budget <= 0):
        raise ValueError(f"memory_budget needs a whole number of bytes above 0, not {memory_budget!r}")


def _exact_mode(exact: Any, gap: Any) -> bool:
    """Whether the settings ask for the exact mode: by default, unless a gap
    is given, as on the command line (``--gap`` chooses the certified gap)."""
    numpy = sys.modules.get("numpy")
    numpy_bool = numpy is not None and isinstance(exact, numpy.bool_)
    if exact is not None and not isinstance(exact, bool) and not numpy_bool:
        raise TypeError(f"exact needs True or False, not {exact!r}")
    if gap is None:
        return exact is None or bool(exact)
    if exact:
        raise ValueError("gap= asks for the certified gap, which exact=True does not run; leave out one of them")
    return False


def _check_number(name: str, value: Any, whole: bool = False) -> None:
    """A setting that is a number (a whole one with ``whole``) or None. A
    bool is an int to Python, never a gap, a thread count or seconds."""
    if value is None:
        return
    if isinstance(value, bool) or not isinstance(value, numbers.Integral if whole else numbers.Real):
        raise TypeError(f"{name} needs {'a whole number' if whole else 'a number'}, not {value!r}")


def _result(raw: dict, labels: Optional[List[Hashable]], graph: Graph) -> DensestResult:
    fallback = raw.pop("fallback")
    if fallback:
        warnings.warn(f"{fallback}; the certified gap instead", RuntimeWarning, stacklevel=3)
    # The edges' pairs are made when first read (DensestResult.edges).
    pairs = raw["edges"].pairs
    raw["edges"] = pairs
    if labels is not None:
        raw["vertices"] = [labels[i] for i in raw["vertices"]]
        raw["edges"] = lambda: [(labels[u], labels[v]) for u, v in pairs()]
    return DensestResult(**raw, self_loops_dropped=graph.self_loops_dropped,
                         repeated_pairs_dropped=graph.repeated_pairs_dropped)


def _weight_text(value: Any, where: Any) -> str:
    """A weight as the decimal text the core reads exactly: an int as
    itself, a float as its repr, a Decimal as its text."""
    numpy = sys.modules.get("numpy")
    if isinstance(value, bool) or (numpy is not None and isinstance(value, numpy.bool_)):
        raise ValueError(f"{where()}: weight {value!r} is a bool, not a number")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, decimal.Decimal):
        return str(value)
    if numpy is not None and isinstance(value, numpy.floating) and value.dtype.itemsize < 8:
        # The shortest decimal of its own precision: np.float32(0.7) is 7/10,
        # not the 0.699999988079071 its double would print.
        return str(value)
    if isinstance(value, numbers.Real) and not isinstance(value, numbers.Rational):
        return repr(float(value))
    raise ValueError(f"{where()}: weight {value!r} is not an int, a float or a Decimal")


def _weight_texts(weights: Iterable[Any], name: Any) -> List[str]:
    return [_weight_text(value, lambda k=k: name(k)) for k, value in enumerate(weights)]


def _named_weights(convert: Any, edge_name: Any, vertex_name: Any = None) -> Graph:
    """convert(), with a weight the core refuses named by its edge (or
    vertex): the core says which by its index."""
    try:
        return convert()
    except ValueError as error:
        if len(error.args) == 3 and isinstance(error.args[1], int):
            message, index, vertex = error.args
            raise ValueError(f"{vertex_name(index) if vertex else edge_name(index)}: {message}") from None
        raise


def _warn_ignored(what: str, how: str) -> None:
    warnings.warn(f"{what} are ignored: the density counts edges; {how} uses them", UserWarning, stacklevel=4)


def _prepare(graph: Any, weight: Any = None,
             vertex_weight: Optional[Hashable] = None) -> "tuple[Graph, Optional[List[Hashable]]]":
    """The graph in the core's terms, and the labels of its vertices when they
    are not the core's own ids."""
    networkx = sys.modules.get("networkx")
    is_networkx = networkx is not None and isinstance(graph, networkx.Graph)
    if vertex_weight is not None and not is_networkx:
        raise TypeError("vertex_weight names a node attribute of a NetworkX graph")
    if isinstance(graph, Graph):
        if weight is not None:
            raise TypeError("a densest.Graph carries the weights it was read with (densest.read(weighted=True))")
        return graph, None
    if is_networkx:
        return _from_networkx(graph, weight, vertex_weight)
    sparse = sys.modules.get("scipy.sparse")
    if sparse is not None and sparse.issparse(graph):
        if weight is not None and weight is not True:
            raise TypeError(f"weight=True takes a matrix's stored values as its weights, not weight={weight!r}")
        return _from_sparse(graph, weight is True), None
    if weight is not None and (isinstance(weight, (str, bytes, bool)) or not isinstance(weight, Iterable)):
        raise TypeError(f"the weights of an edge array or of pairs are a sequence of m weights, not {weight!r}")
    numpy = sys.modules.get("numpy")
    if numpy is not None and isinstance(graph, numpy.ndarray):
        if graph.ndim == 2 and graph.shape[0] == graph.shape[1] != 2:
            side = graph.shape[0]
            raise ValueError(f"an array of shape ({side}, {side}) is read as edges, one per row, and needs the "
                             "shape (m, 2); for an adjacency matrix pass its SciPy sparse form, "
                             "scipy.sparse.csr_array(A) (or nx.to_scipy_sparse_array(G))")
        if graph.dtype.kind not in "iu":
            raise ValueError(f"an edge array needs an integer dtype, not {graph.dtype}")
        if not graph.dtype.isnative:
            # The core reads the machine's byte order in place.
            graph = graph.astype(graph.dtype.newbyteorder("="))
        return _edge_array(graph, weight), None
    if isinstance(graph, memoryview):
        return _edge_array(graph, weight), None
    if isinstance(graph, (str, bytes)) or not isinstance(graph, Iterable):
        raise TypeError("densest_subgraph needs a NetworkX graph, a SciPy sparse matrix, an integer array of "
                        f"shape (m, 2), a densest.Graph or an iterable of pairs, not {type(graph).__name__}")
    return _from_pairs(graph, weight)


def _edge_array(edges: Any, weight: Any) -> Graph:
    if weight is None:
        return _core.graph_from_edge_array(edges)
    def name(k: int) -> str:
        u, v = edges[k]
        return f"edge {k} ({int(u)}, {int(v)})"

    texts = _weight_texts(weight, name)
    rows = len(edges)
    if len(texts) != rows:
        raise ValueError(f"weight= gives {len(texts)} weights for the {rows} edges of the array")
    return _named_weights(lambda: _core.graph_from_edge_array(edges, texts), name)


def _index_columns(flat: array, n: int, weights: Optional[List[str]] = None,
                   vertex_weights: Optional[List[str]] = None, edge_name: Any = None,
                   vertex_name: Any = None) -> Graph:
    view = memoryview(flat)
    return _named_weights(lambda: _core.graph_from_indices(view[0::2], view[1::2], n, weights, vertex_weights),
                          edge_name, vertex_name)


def _from_networkx(graph: Any, weight: Any = None,
                   vertex_weight: Optional[Hashable] = None) -> "tuple[Graph, List[Hashable]]":
    labels = list(graph)
    number = {node: k for k, node in enumerate(labels)}
    flat = array("q", map(number.__getitem__, chain.from_iterable(graph.edges())))
    if weight is None and vertex_weight is None:
        if any("weight" in data for _, _, data in graph.edges(data=True)):
            _warn_ignored("the graph's edge weights (attribute 'weight')", "weight='weight'")
        return _index_columns(flat, len(labels)), labels
    edges = None

    def edge_name(k: int) -> str:
        nonlocal edges
        if edges is None:
            edges = list(graph.edges())
        u, v = edges[k]
        return f"edge ({u!r}, {v!r})"

    def vertex_name(k: int) -> str:
        return f"vertex {labels[k]!r}"

    texts = None
    if weight is not None:
        texts = _weight_texts((w for _, _, w in graph.edges(data=weight, default=1)), edge_name)
    vertex_texts = None
    if vertex_weight is not None:
        vertex_texts = _weight_texts((a for _, a in graph.nodes(data=vertex_weight, default=0)), vertex_name)
    return _index_columns(flat, len(labels), texts, vertex_texts, edge_name, vertex_name), labels


def _from_sparse(matrix: Any, weighted: bool = False) -> Graph:
    rows, columns = matrix.shape
    if rows != columns:
        raise ValueError(f"the matrix is {rows} x {columns}; a graph needs a square one")
    entries = matrix.tocoo()
    if not weighted:
        if entries.nnz and (entries.data != 1).any():
            _warn_ignored("the matrix's values", "weight=True")
        return _core.graph_from_indices(entries.row, entries.col, rows)
    # Python numbers are quicker to convert; float16 and float32 values stay
    # NumPy scalars, which print the decimals of their own precision.
    narrow = entries.data.dtype.kind == "f" and entries.data.dtype.itemsize < 8
    values = entries.data if narrow else entries.data.tolist()
    texts = _weight_texts(values, lambda k: f"entry ({entries.row[k]}, {entries.col[k]})")
    return _named_weights(lambda: _core.graph_from_indices(entries.row, entries.col, rows, texts),
                          lambda k: f"entry ({entries.row[k]}, {entries.col[k]})")


def _from_pairs(pairs: Iterable[Any], weight: Any = None) -> "tuple[Graph, List[Hashable]]":
    number: dict = {}
    flat = array("q")
    kept: List[Any] = []
    for k, pair in enumerate(pairs):
        if isinstance(pair, (str, bytes)):
            raise ValueError(f"item {k} of the edges is not a pair: {pair!r}")
        try:
            u, v = pair
        except (TypeError, ValueError):
            raise ValueError(f"item {k} of the edges is not a pair: {pair!r}") from None
        flat.append(number.setdefault(u, len(number)))
        flat.append(number.setdefault(v, len(number)))
        if weight is not None:
            kept.append((u, v))
    if weight is None:
        return _index_columns(flat, len(number)), list(number)

    def edge_name(k: int) -> str:
        return f"edge {k} ({kept[k][0]!r}, {kept[k][1]!r})"

    texts = _weight_texts(weight, edge_name)
    if len(texts) != len(kept):
        raise ValueError(f"weight= gives {len(texts)} weights for the {len(kept)} edges")
    return _index_columns(flat, len(number), texts, None, edge_name), list(number)
