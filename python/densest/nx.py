"""The densest subgraph in NetworkX's shape, proved optimal.

``densest.nx.densest_subgraph(G)`` takes the arguments of
``networkx.approximation.densest_subgraph`` and returns what it returns,
``(density, set_of_nodes)``, so it replaces it in code written for NetworkX::

    import networkx as nx
    import densest.nx

    density, nodes = densest.nx.densest_subgraph(nx.karate_club_graph())

NetworkX 3.2 and later also find this module as the backend named
``densest`` (the package declares it under the ``networkx.backends`` entry
point), so that ``nx.approximation.densest_subgraph(G, backend="densest")``
returns the proved optimum too.
"""

from __future__ import annotations

from typing import Any, Dict, Hashable, List, Optional, Set, Tuple

from . import _prepare, densest_subgraph as _densest_subgraph
from ._core import Graph

__all__ = ["densest_subgraph", "BackendGraph", "backend_interface", "backend_info"]

# The methods of NetworkX's approximation; the answer here is the optimum
# whichever is named.
_METHODS = ("fista", "greedy++")


def densest_subgraph(G: Any, iterations: int = 1, *, method: Optional[str] = None,
                     weight: Optional[Hashable] = None) -> Tuple[float, Set[Hashable]]:
    """The densest subgraph of ``G`` as ``(density, set_of_nodes)``, proved.

    A drop-in for ``networkx.approximation.densest_subgraph``: the same
    arguments and the same return value, but the set is a densest one, not
    an approximation (the largest densest set: the union of all of them).

    Density is edges per vertex, ``|E(S)| / |S|``, as in NetworkX's
    function, not ``nx.density``. It is counted in the simple undirected
    graph of ``G``: self-loops are not edges here (NetworkX's
    ``G.subgraph(S).number_of_edges()`` counts them), a directed edge is
    its undirected pair and parallel edges count once. To check the answer
    with NetworkX::

        H = G.subgraph(nodes).copy()
        H.remove_edges_from(nx.selfloop_edges(H))
        assert H.number_of_edges() / len(nodes) == density

    ``densest.densest_subgraph(G)`` gives the same set with the density as
    an exact fraction, the proof, and how many self-loops and repeated
    pairs were dropped.

    Args:
        G: a NetworkX graph (directed graphs and multigraphs too, which
            NetworkX's function refuses), or anything
            ``densest.densest_subgraph`` takes.
        iterations: not needed, the answer is exact; accepted (a whole
            number from 1) so that calls written for NetworkX run
            unchanged.
        method: not needed either; ``None``, ``"fista"`` or ``"greedy++"``,
            as NetworkX names its approximations.
        weight: the edge attribute that holds the edges' weights (an edge
            without it weighs 1), as ``densest.densest_subgraph``'s; the
            density is then the weight of the set's edges per vertex. Without
            it, weights are ignored (with a warning when edges carry a
            ``"weight"``).

    Returns:
        ``(density, nodes)``: a float and a set of nodes of ``G``;
        ``(0.0, set())`` for a graph without edges, as NetworkX returns.

    Raises:
        ValueError: ``iterations`` below 1 or not a whole number, or an
            unknown ``method``; and what ``densest.densest_subgraph``
            raises.
    """
    _check_settings(iterations, method)
    if isinstance(G, BackendGraph):
        if weight is not None:
            raise TypeError("a BackendGraph holds the graph's pattern only; pass the NetworkX graph with weight=")
        graph, labels = G.graph, G.labels
    else:
        if _vertex_count(G) == 0:
            return 0.0, set()
        graph, labels = _prepare(G, weight)
    if graph is None or (graph.m == 0 and not graph.weighted):
        return 0.0, set()
    result = _densest_subgraph(graph)
    nodes = result.vertices if labels is None else [labels[i] for i in result.vertices]
    return result.density, set(nodes)


def _check_settings(iterations: Any, method: Any) -> None:
    if isinstance(iterations, bool) or not isinstance(iterations, int) or iterations < 1:
        raise ValueError(f"The number of iterations must be an integer >= 1. Provided: {iterations!r}")
    if method is not None and method not in _METHODS:
        raise ValueError(f"{method!r} is not a valid choice for method; it is one of {', '.join(_METHODS)} "
                         "(the answer is exact whichever is named)")


def _vertex_count(G: Any) -> Optional[int]:
    """The number of vertices of a NetworkX graph (None for other inputs,
    which densest_subgraph checks itself)."""
    if hasattr(G, "number_of_nodes") and hasattr(G, "edges"):
        return G.number_of_nodes()
    return None


class BackendGraph:
    """A NetworkX graph converted for the ``densest`` backend: the simple
    graph on vertex ids 0 .. n-1 (None for a graph without nodes) and the
    node of each id."""

    __networkx_backend__ = "densest"

    def __init__(self, graph: Optional[Graph], labels: Optional[List[Hashable]]) -> None:
        self.graph = graph
        self.labels = labels

    def __repr__(self) -> str:
        if self.graph is None:
            return "BackendGraph(no vertices)"
        return f"BackendGraph({self.graph.n} vertices, {self.graph.m} edges)"


class _BackendInterface:
    """What NetworkX's dispatcher calls: conversions both ways, which
    functions run here, and the functions."""

    densest_subgraph = staticmethod(densest_subgraph)

    @staticmethod
    def convert_from_nx(graph: Any, *args: Any, **kwargs: Any) -> BackendGraph:
        # Attributes, weights and names of arguments do not matter here: the
        # densest subgraph is of the graph's pattern.
        if graph.number_of_nodes() == 0:
            return BackendGraph(None, [])
        return BackendGraph(*_prepare(graph))

    @staticmethod
    def convert_to_nx(obj: Any, *, name: Optional[str] = None) -> Any:
        if not isinstance(obj, BackendGraph):
            return obj  # results such as (density, nodes) are NetworkX's already
        import networkx

        converted = networkx.Graph()
        if obj.graph is not None:
            labels = obj.labels if obj.labels is not None else range(obj.graph.n)
            converted.add_nodes_from(labels)
            converted.add_edges_from((labels[u], labels[v]) for u, v in obj.graph.edges())
        return converted

    @staticmethod
    def can_run(name: str, args: Any, kwargs: Any) -> "bool | str":
        return True if hasattr(_BackendInterface, name) else f"densest offers densest_subgraph only, not {name}"

    @staticmethod
    def should_run(name: str, args: Any, kwargs: Any) -> bool:
        return True


backend_interface = _BackendInterface()


def backend_info() -> Dict[str, Any]:
    """What NetworkX shows of this backend in its functions' documentation."""
    return {
        "backend_name": "densest",
        "project": "densest",
        "package": "densest",
        "short_summary": "The proved densest subgraph, exact.",
        "functions": {
            "densest_subgraph": {
                "additional_docs": ("The densest set, proved optimal (the largest densest set).\n"
                                    "Density is edges per vertex of the simple graph: self-loops are not counted.\n"
                                    "iterations and method are accepted and not needed."),
            },
        },
    }
