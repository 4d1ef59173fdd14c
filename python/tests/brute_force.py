"""The tests' answers by trying every vertex set: the densest set, the
density decomposition and the top sets of a small graph, for any weight
function W(S) of a vertex set (its edge count, or w(E(S)) + a(S) exactly as
Fractions). The module is checked against these on graphs of up to a dozen
vertices."""

import itertools
from fractions import Fraction


def densest_addition(candidates, base, weight):
    """Among the non-empty sets X of `candidates` (none of them in `base`),
    the largest (W(base | X) - W(base)) / |X|, and the union of the X that
    have it, itself of that density (the largest such X): (density, union)."""
    base = set(base)
    start = weight(base)
    best, union = None, set()
    for size in range(1, len(candidates) + 1):
        for chosen in itertools.combinations(candidates, size):
            density = Fraction(weight(base | set(chosen)) - start) / size
            if best is None or density > best:
                best, union = density, set(chosen)
            elif density == best:
                union |= set(chosen)
    return best, union


def densest(nodes, weight):
    """The largest W(S) / |S| over the non-empty sets S of `nodes`, and the
    largest set that has it: (density, set)."""
    return densest_addition(list(nodes), set(), weight)


def levels(nodes, weight):
    """The density decomposition by its definition: from B = {} until B holds
    every node, the densest addition X to B; each level as (members, density,
    W(B | X) - W(B))."""
    nodes = list(nodes)
    placed, found = set(), []
    while len(placed) < len(nodes):
        density, added = densest_addition([v for v in nodes if v not in placed], placed, weight)
        found.append((added, density, weight(placed | added) - weight(placed)))
        placed |= added
    return found


def top_sets(nodes, weight, k):
    """Up to k sets, each the largest densest set of what is left once the
    sets before are gone, until what is left weighs nothing; each as
    (members, density, W(members))."""
    left, found = list(nodes), []
    while len(found) < k and left and weight(set(left)) > 0:
        density, chosen = densest(left, weight)
        found.append((chosen, density, weight(chosen)))
        left = [v for v in left if v not in chosen]
    return found
