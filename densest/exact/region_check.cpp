// The recounts of region_check.h, plainly, from the graph's lists.
#include "region_check.h"

#include <algorithm>

#include "weighted_core.h"

namespace {

// Levels are stored from index 0 but reported from 1, the same numbering `level_of` uses, so index
// 0 reads "level 1". Vertex ids in the messages stay zero-based.
std::string level_text(size_t index) { return "level " + std::to_string(index + 1); }
std::string set_text(size_t index) { return "set " + std::to_string(index + 1); }
// As the certified run computes its lower bound, edges over vertices.
double value_of(const density_fraction& d) { return static_cast<double>(d.num) / static_cast<double>(d.den); }

}  // namespace

// Tallies vertices, edges and units per level in one pass over the graph, then compares each tally
// with what the level claims, and returns at the first mismatch. `level_of` holds 1-based levels
// with 0 for a vertex in none, so level k is tallied at index k - 1.
std::string decomposition_problem(const simple_graph& graph, const graph_weights& weights, const decomposition& found) {
    const int64_t n = vertex_count(graph);
    const size_t count = found.levels.size();
    // Must come first: `level_of` is indexed below by vertex ids and by neighbour ids.
    if (static_cast<int64_t>(found.level_of.size()) != n) return "the levels do not fit the graph";
    std::vector<int64_t> vertices(count, 0);
    std::vector<int64_t> edges(count, 0);
    std::vector<uint64_t> units(count, 0);
    int64_t placed = 0;
    for (int64_t u = 0; u < n; ++u) {
        const int32_t level = found.level_of[static_cast<size_t>(u)];
        if (level < 0 || static_cast<size_t>(level) > count)
            return "vertex " + std::to_string(u) + " has no level " + std::to_string(level);
        // A vertex in no level adds nothing and is not counted in `placed`, so even one of them
        // keeps the result from passing as complete.
        if (level == 0) continue;
        ++placed;
        ++vertices[static_cast<size_t>(level) - 1];
        units[static_cast<size_t>(level) - 1] += vertex_weight(weights, static_cast<size_t>(u));
        // Each edge once, from its smaller end, added at the later level.
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int32_t w = graph.neighbours[static_cast<size_t>(a)];
            const int32_t other = found.level_of[static_cast<size_t>(w)];
            // An edge with an end in no level counts nowhere: `other > 0` drops it from this side,
            // the `continue` above from the other.
            if (w > u && other > 0) {
                // An edge between levels 1 and 3 is added at level 3, the first at which both its
                // ends are present.
                ++edges[static_cast<size_t>(std::max(level, other)) - 1];
                units[static_cast<size_t>(std::max(level, other)) - 1] += edge_weight(weights, static_cast<size_t>(a));
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const density_level& level = found.levels[i];
        // The zero test stands apart so that a level claiming 0 vertices fails too, and the
        // division below has a nonzero denominator.
        if (vertices[i] == 0 || vertices[i] != level.vertices)
            return level_text(i) + " has " + std::to_string(vertices[i]) + " vertices, not " +
                   std::to_string(level.vertices);
        if (edges[i] != level.edges)
            return level_text(i) + " adds " + std::to_string(edges[i]) + " edges, not " + std::to_string(level.edges);
        if (units[i] != level.units)
            return level_text(i) + " adds " + std::to_string(units[i]) + " units, not " + std::to_string(level.units);
        const density_fraction d = reduced(static_cast<int64_t>(units[i]), vertices[i]);
        // Numerator and denominator are compared separately, so the stored fraction must itself be
        // reduced: 6 units on 4 vertices match 3/2, not 6/4.
        if (d.num != level.density.num || d.den != level.density.den)
            return level_text(i) + (weighted(weights) ? "'s density is not its weight over its vertices"
                                                      : "'s density is not its edges over its vertices");
        // Equal densities fail as well. Comparing neighbours is enough, since the order carries
        // along the chain.
        if (i > 0 && !denser(found.levels[i - 1].density, level.density))
            return level_text(i) + " is not less dense than the level before";
        if (!level.proved && i + 1 != count) return level_text(i) + " is not proved and not the last";
        // Written as a negated `>=` so that a NaN bound is reported too.
        if (!level.proved && !(level.upper >= value_of(level.density)))
            return level_text(i) + "'s bound is below its density";
    }
    // The loop let only the last level be unproved, so that one answers for all. With no levels
    // `back()` must not be called, and an empty graph has to be called complete.
    const bool all_proved = count == 0 || found.levels.back().proved;
    if (found.complete && placed != n) return "called complete with vertices left";
    if (found.complete && !all_proved) return "called complete with a level not proved";
    if (!found.complete && placed == n && all_proved) return "called incomplete with every vertex placed";
    return "";
}

// Checks the sets in their given order, each against the graph and against two things carried
// along: the vertices already taken and the last proved set.
std::string top_sets_problem(const simple_graph& graph, const graph_weights& weights, const top_sets& found) {
    const int64_t n = vertex_count(graph);
    std::vector<char> taken(static_cast<size_t>(n), 0);
    const dense_set* last_proved = nullptr;
    for (size_t i = 0; i < found.sets.size(); ++i) {
        const dense_set& set = found.sets[i];
        if (set.members.empty()) return set_text(i) + " is empty";
        for (size_t j = 0; j < set.members.size(); ++j) {
            const int32_t u = set.members[j];
            // Strict ascent also rules out a repeat within a set (4, 4 fails at the second), so a
            // hit in `taken` below means an earlier set. The range test has to precede that
            // lookup.
            if (u < 0 || u >= n || (j > 0 && set.members[j - 1] >= u))
                return set_text(i) + "'s vertices are not ascending ids of the graph";
            if (taken[static_cast<size_t>(u)] != 0) return "vertex " + std::to_string(u) + " is in two sets";
            taken[static_cast<size_t>(u)] = 1;
        }
        const set_measure inside = measure_within(graph, weights, set.members);
        if (inside.edges != set.edges)
            return set_text(i) + " has " + std::to_string(inside.edges) + " edges, not " + std::to_string(set.edges);
        if (inside.units != set.units)
            return set_text(i) + " weighs " + std::to_string(inside.units) + " units, not " +
                   std::to_string(set.units);
        // Units below 2^62 (max_total_weight_units) fit the fraction's parts.
        const density_fraction d = reduced(static_cast<int64_t>(inside.units), static_cast<int64_t>(set.members.size()));
        if (d.num != set.density.num || d.den != set.density.den)
            return set_text(i) + (weighted(weights) ? "'s density is not its weight over its vertices"
                                                    : "'s density is not its edges over its vertices");
        if (!set.proved && !(set.upper >= value_of(set.density)))
            return set_text(i) + "'s bound is below its density";
        // Only a proved set is the largest densest set of its round.
        if (set.proved) {
            // Unproved sets are passed over: with proved 3, unproved 7/2, proved 2, the 2 is
            // compared with the 3.
            if (last_proved != nullptr && !denser(last_proved->density, set.density))
                return set_text(i) + " is not less dense than the set before";
            last_proved = &set;
        }
    }
    return "";
}
