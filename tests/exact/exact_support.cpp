// Helpers of exact_support.h.
#include "exact_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <stdexcept>
#include <utility>

#include "brute_force.h"
#include "graph.h"
#include "graph_text.h"
#include "input_formats.h"
#include "min_degree_peeling.h"

namespace exact_test {

// Flattens the pairs so that edge e fills entries 2e and 2e + 1: {{3, 0}, {2, 4}} becomes 3, 0, 2,
// 4. Loops and repeats are not filtered here, so a generator that can draw them drops them before
// it calls this.
simple_graph graph_of(int n, const edge_list& edges) {
    std::vector<int32_t> endpoints;
    for (const auto& [u, w] : edges) {
        endpoints.push_back(u);
        endpoints.push_back(w);
    }
    return simple_graph_from(build_adjacency_list(n, endpoints));
}

// One stream feeds the shuffle, the edge tests and the orientations in turn, so adding, dropping
// or reordering a draw changes the graph that a seed gives.
simple_graph random_graph(uint64_t seed, int n, double background, int dense, double planted) {
    test_support::random_stream random{seed};
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    for (int i = n - 1; i > 0; --i)
        std::swap(order[static_cast<size_t>(i)], order[random.below(static_cast<uint64_t>(i) + 1)]);
    std::vector<char> in_dense(static_cast<size_t>(n), 0);
    // The bound i < n keeps a `dense` above n from reading past the shuffled order.
    for (int i = 0; i < dense && i < n; ++i) in_dense[static_cast<size_t>(order[static_cast<size_t>(i)])] = 1;
    const auto chance = [&](double probability) {
        // Probability 1 always holds, since the largest draw is 2^20 - 1, and probability 0 never
        // does.
        return static_cast<double>(random.below(1u << 20)) < probability * static_cast<double>(1u << 20);
    };
    edge_list edges;
    for (int u = 0; u < n; ++u)
        for (int w = u + 1; w < n; ++w) {
            const bool both = in_dense[static_cast<size_t>(u)] != 0 && in_dense[static_cast<size_t>(w)] != 0;
            // The second draw happens only for a kept pair; it turns the edge round at random, so
            // that callers' graphs do not depend on u < w input.
            if (chance(both ? planted : background)) edges.push_back(random.below(2) == 0 ? std::pair{u, w} : std::pair{w, u});
        }
    return graph_of(n, edges);
}

simple_graph uniform_graph(uint64_t seed, int n, int64_t draws) {
    test_support::random_stream random{seed};
    edge_list pairs;
    for (int64_t e = 0; e < draws; ++e) {
        const int u = static_cast<int>(random.below(static_cast<uint64_t>(n)));
        const int w = static_cast<int>(random.below(static_cast<uint64_t>(n)));
        // Ordering the ends makes (u, w) and (w, u) the same pair, which the removal of repeats
        // relies on.
        if (u != w) pairs.push_back({std::min(u, w), std::max(u, w)});
    }
    std::sort(pairs.begin(), pairs.end());
    // unique drops only adjacent repeats, hence the sort before it. The graph can end up with
    // fewer than `draws` edges.
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return graph_of(n, pairs);
}

simple_graph rmat_graph(uint64_t seed, int scale, int edge_factor) {
    test_support::random_stream random{seed};
    const int n = 1 << scale;
    std::set<std::pair<int, int>> pairs;
    for (int64_t e = 0; e < static_cast<int64_t>(edge_factor) * n; ++e) {
        int u = 0;
        int w = 0;
        for (int level = 0; level < scale; ++level) {
            const uint64_t pick = random.below(100);
            // A single pick sets one bit of both ends, highest bit first. With scale 2, picks 60
            // and 97 take u through 0, 1 and w through 1, 3, giving the edge 1 - 3.
            u = 2 * u + (pick >= 76 ? 1 : 0);                // c (0.19) or d (0.05)
            w = 2 * w + (pick >= 57 && pick < 76) + (pick >= 95);  // b (0.19) or d
        }
        if (u != w) pairs.insert({std::min(u, w), std::max(u, w)});
    }
    return graph_of(n, edge_list(pairs.begin(), pairs.end()));
}

simple_graph road_graph(uint64_t seed, int w, int h, double diagonal, double removed) {
    test_support::random_stream random{seed};
    const auto chance = [&](double probability) {
        return static_cast<double>(random.below(1u << 20)) < probability * static_cast<double>(1u << 20);
    };
    edge_list edges;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int u = x + w * y;
            // The border test comes first, so no random number is drawn for an edge that would
            // leave the grid.
            if (x + 1 < w && !chance(removed)) edges.push_back({u, u + 1});
            if (y + 1 < h && !chance(removed)) edges.push_back({u, u + w});
            if (x + 1 < w && y + 1 < h && chance(diagonal)) {
                // At most one diagonal per square keeps the graph planar. With w = 3, the square
                // at u = 1 gets either 1 - 5 or 2 - 4.
                if (random.below(2) == 0)
                    edges.push_back({u, u + w + 1});
                else
                    edges.push_back({u + 1, u + w});
            }
        }
    return graph_of(w * h, edges);
}

edge_list edges_of(const simple_graph& graph) {
    edge_list edges;
    for (int u = 0; u < static_cast<int>(vertex_count(graph)); ++u)
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int w = graph.neighbours[static_cast<size_t>(a)];
            // Each edge stands in the lists of both its ends; taking it only from the smaller one
            // yields it once.
            if (w > u) edges.push_back({u, w});
        }
    return edges;
}

brute_force_answer brute_force_densest(const simple_graph& graph) {
    const int n = static_cast<int>(vertex_count(graph));
    brute_force::answer found = brute_force::densest(n, edges_of(graph));
    // The fraction is passed on without reducing it, while the tests compare numerator and
    // denominator separately, so it has to arrive in lowest terms.
    return {density_fraction{found.edges, found.vertices}, std::move(found.largest)};
}

const std::string& data_dir() {
    // Built on the first call, so it is ready even when test parameters are generated during
    // static initialisation of another source file.
    static const std::string dir = DSG_SHARED_DATA_DIR;
    return dir;
}

simple_graph load_data_graph(const std::string& name) {
    const std::string path = data_dir() + "/" + name + ".txt";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    read_options options;
    options.format = input_format::native;
    loaded_graph input = load_graph(fd, options);
    ::close(fd);
    return std::move(input.graph);
}

std::vector<int32_t> listed_densest_set(const std::string& name) {
    std::vector<int32_t> set;
    // A file that cannot be opened leaves the stream failed, so the loop never runs and the set
    // stays empty; the data folder test then skips its comparison.
    std::ifstream in(data_dir() + "/densest_sets/" + name + ".txt");
    int64_t id = 0;
    while (in >> id) set.push_back(static_cast<int32_t>(id));
    return set;
}

// Appends size * (size - 1) / 2 edges, 10 for size 5, without looking for pairs already present:
// cliques sharing two or more vertices would bring in repeats.
void add_clique(edge_list& edges, int first, int size) {
    for (int u = 0; u < size; ++u)
        for (int w = u + 1; w < size; ++w) edges.push_back({first + u, first + w});
}

// The bound can be well above the set's density: K5 gives all five vertices, of density 2, with
// bound 4.
bounded_set peeling_bound(const simple_graph& graph) {
    peeling_outcome peel = peel_min_degree(graph);
    return {std::move(peel.best_set), static_cast<double>(peel.max_core)};
}

region_limits peeling_limits(uint64_t cut_memory_budget, bool gap_only) {
    region_limits limits;
    limits.cut_memory_budget = cut_memory_budget;
    limits.certified = peeling_bound;
    limits.gap_only = gap_only;
    return limits;
}

}  // namespace exact_test
