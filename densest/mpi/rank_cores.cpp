// The level-synchronous peeling over the ranks, the bound from its levels,
// and gathering the core (rank_cores.h).
#include "rank_cores.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// The most decrements a rank sends in one round (4 MiB).
constexpr size_t round_entries = size_t{1} << 20;

// The owned vertices in ascending order of degree, with where each degree's
// bin starts; degrees only go down, and a vertex moves to the bin below by
// one swap with the first vertex of its bin.
struct degree_bins {
    std::vector<int32_t> degree;
    std::vector<uint32_t> order;     // vertices by degree
    std::vector<uint32_t> position;  // of each vertex in `order`
    std::vector<int64_t> start;      // of bin d in `order`, degrees up to the largest + 1

    explicit degree_bins(const rank_graph& graph) {
        const int64_t owned = graph.owned();
        degree.resize(static_cast<size_t>(owned));
        int32_t largest = 0;
        for (int64_t u = 0; u < owned; ++u) {
            degree[static_cast<size_t>(u)] =
                static_cast<int32_t>(graph.offsets[static_cast<size_t>(u) + 1] - graph.offsets[static_cast<size_t>(u)]);
            largest = std::max(largest, degree[static_cast<size_t>(u)]);
        }
        start.assign(static_cast<size_t>(largest) + 2, 0);
        for (const int32_t d : degree) ++start[static_cast<size_t>(d) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        order.resize(static_cast<size_t>(owned));
        position.resize(static_cast<size_t>(owned));
        std::vector<int64_t> next(start.begin(), start.end() - 1);
        for (int64_t u = 0; u < owned; ++u) {
            const size_t at = static_cast<size_t>(next[static_cast<size_t>(degree[static_cast<size_t>(u)])]++);
            order[at] = static_cast<uint32_t>(u);
            position[static_cast<size_t>(u)] = static_cast<uint32_t>(at);
        }
    }
    // Where the vertices of degree above k start.
    int64_t above(int64_t k) const {
        return k + 1 < static_cast<int64_t>(start.size()) ? start[static_cast<size_t>(k) + 1]
                                                          : static_cast<int64_t>(order.size());
    }
    void lower(uint32_t y) {
        const int32_t d = degree[y];
        const size_t first = static_cast<size_t>(start[static_cast<size_t>(d)]);
        const uint32_t w = order[first];
        if (w != y) {
            order[position[y]] = w;
            position[w] = position[y];
            order[first] = y;
            position[y] = static_cast<uint32_t>(first);
        }
        ++start[static_cast<size_t>(d)];
        --degree[y];
    }
};

}  // namespace

rank_peeling peel_ranks(const rank_context& context, const rank_graph& graph) {
    rank_peeling result;
    const int64_t owned = graph.owned();
    degree_bins bins(graph);
    result.core_number.assign(static_cast<size_t>(owned), -1);
    // The round each vertex was removed in.
    std::vector<int32_t> removed_in(static_cast<size_t>(owned), -1);
    std::vector<std::vector<uint32_t>> out(static_cast<size_t>(context.ranks));
    for (auto& to : out) to.reserve(round_entries / static_cast<size_t>(context.ranks) + 1);
    std::vector<uint32_t> in;
    // Each round's counts carry whether the rank removed a vertex in it and
    // the smallest degree it has left: a round in which no rank removed one
    // ends the level, and gives the next level's k, without a collective
    // of its own.
    exchange_buffers buffers(2);
    int64_t next = 0;  // the first vertex of `bins.order` not removed
    const auto smallest_left = [&] {
        return next < owned ? bins.degree[bins.order[static_cast<size_t>(next)]] : INT_MAX;
    };
    int k_first = smallest_left();
    MPI_Allreduce(MPI_IN_PLACE, &k_first, 1, MPI_INT, MPI_MIN, context.comm);
    for (int64_t k = k_first; k != INT_MAX;) {
        int64_t removed = 0;
        int64_t halves = 0;  // of the edges removed
        for (;;) {
            const int32_t round = static_cast<int32_t>(result.rounds++);
            buffers.signal[1] = smallest_left();
            size_t sending = 0;
            bool removed_any = false;
            while (next < bins.above(k) && sending < round_entries) {
                const uint32_t x = bins.order[static_cast<size_t>(next++)];
                result.core_number[x] = static_cast<int32_t>(k);
                removed_in[x] = round;
                ++removed;
                removed_any = true;
                for (int64_t a = graph.offsets[x]; a < graph.offsets[static_cast<size_t>(x) + 1]; ++a) {
                    const uint32_t y = graph.neighbours[static_cast<size_t>(a)];
                    out[static_cast<size_t>(owner_of(y, context.ranks))].push_back(local_of(y, context.ranks));
                }
                sending += static_cast<size_t>(graph.offsets[static_cast<size_t>(x) + 1] - graph.offsets[x]);
            }
            buffers.signal[0] = removed_any ? 1 : 0;
            const uint64_t sent = exchange(context, out, in, buffers);
            result.bytes_sent += sent;
            result.most_bytes_in_a_round = std::max(result.most_bytes_in_a_round, sent);
            for (const uint32_t y : in) {
                if (removed_in[y] == round) {
                    ++halves;
                } else if (removed_in[y] < 0) {
                    halves += 2;
                    if (bins.degree[y] > k) bins.lower(y);
                }
            }
            bool any = false;
            int least = INT_MAX;
            for (int r = 0; r < context.ranks; ++r) {
                any = any || buffers.signals[static_cast<size_t>(2 * r)] != 0;
                least = std::min(least, buffers.signals[static_cast<size_t>(2 * r + 1)]);
            }
            if (!any) {
                // Nothing was removed or sent: every rank's smallest degree
                // left is as it was sent, above k, and is the next level's.
                result.level_k.push_back(k);
                result.level_vertices.push_back(removed);
                result.level_edges.push_back(halves);
                k = least;
                break;
            }
        }
    }
    const int levels = static_cast<int>(result.level_k.size());
    MPI_Allreduce(MPI_IN_PLACE, result.level_vertices.data(), levels, MPI_INT64_T, MPI_SUM, context.comm);
    MPI_Allreduce(MPI_IN_PLACE, result.level_edges.data(), levels, MPI_INT64_T, MPI_SUM, context.comm);
    for (int64_t& halves : result.level_edges) halves /= 2;
    return result;
}

first_bound bound_of(int64_t n, int64_t m, const rank_peeling& peeling) {
    first_bound bound;
    bound.lower = reduced(m, n);
    bound.lower_k = peeling.level_k.empty() ? 0 : peeling.level_k.front();
    int64_t vertices = n;
    int64_t edges = m;
    for (size_t i = 0; i < peeling.level_k.size(); ++i) {
        if (vertices > 0 && denser(density_fraction{edges, vertices}, bound.lower)) {
            bound.lower = reduced(edges, vertices);
            bound.lower_k = peeling.level_k[i];
        }
        vertices -= peeling.level_vertices[i];
        edges -= peeling.level_edges[i];
    }
    bound.k_max = peeling.level_k.empty() ? 0 : peeling.level_k.back();
    bound.core_k = ceiling(bound.lower);
    bound.core_vertices = n;
    bound.core_edges = m;
    for (size_t i = 0; i < peeling.level_k.size() && peeling.level_k[i] < bound.core_k; ++i) {
        bound.core_vertices -= peeling.level_vertices[i];
        bound.core_edges -= peeling.level_edges[i];
    }
    return bound;
}

gathered_core gather_core(const rank_context& context, const rank_graph& graph, const std::vector<int32_t>& core_number,
                          int64_t k) {
    gathered_core result;
    std::vector<uint32_t> kept;
    if (k == 0) {
        // No edges: the core is every vertex, sent as (v, v).
        for (int64_t u = 0; u < graph.owned(); ++u) {
            kept.push_back(global_of(u, context));
            kept.push_back(global_of(u, context));
        }
    } else {
        // Every rank learns the core's vertices (few beside the graph's),
        // then keeps each edge u < v with both ends in it.
        std::vector<uint32_t> mine;
        for (int64_t u = 0; u < graph.owned(); ++u)
            if (core_number[static_cast<size_t>(u)] >= k) mine.push_back(global_of(u, context));
        int count = static_cast<int>(mine.size());
        std::vector<int> counts(static_cast<size_t>(context.ranks), 0);
        MPI_Allgather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, context.comm);
        std::vector<int> starts(static_cast<size_t>(context.ranks), 0);
        int64_t total = 0;
        for (int r = 0; r < context.ranks; ++r) {
            starts[static_cast<size_t>(r)] = static_cast<int>(total);
            total += counts[static_cast<size_t>(r)];
        }
        std::vector<uint32_t> all(static_cast<size_t>(total));
        MPI_Allgatherv(mine.data(), count, MPI_UINT32_T, all.data(), counts.data(), starts.data(), MPI_UINT32_T,
                       context.comm);
        result.bytes_sent = 4 * static_cast<uint64_t>(count) * static_cast<uint64_t>(context.ranks);
        std::vector<uint64_t> in_core((static_cast<size_t>(graph.n) + 63) / 64, 0);
        for (const uint32_t v : all) in_core[v / 64] |= uint64_t{1} << (v % 64);
        for (int64_t u = 0; u < graph.owned(); ++u) {
            if (core_number[static_cast<size_t>(u)] < k) continue;
            const uint32_t gu = global_of(u, context);
            for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
                const uint32_t v = graph.neighbours[static_cast<size_t>(a)];
                if (v > gu && (in_core[v / 64] >> (v % 64) & 1) != 0) {
                    kept.push_back(gu);
                    kept.push_back(v);
                }
            }
        }
    }
    int count = static_cast<int>(kept.size());
    std::vector<int> counts(static_cast<size_t>(context.ranks), 0);
    MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, context.comm);
    std::vector<int> starts(static_cast<size_t>(context.ranks), 0);
    if (context.rank == 0) {
        int64_t total = 0;
        for (int r = 0; r < context.ranks; ++r) {
            starts[static_cast<size_t>(r)] = static_cast<int>(total);
            total += counts[static_cast<size_t>(r)];
        }
        result.pairs.resize(static_cast<size_t>(total));
    }
    result.bytes_sent += 4 * static_cast<uint64_t>(count);
    MPI_Gatherv(kept.data(), count, MPI_UINT32_T, result.pairs.data(), counts.data(), starts.data(), MPI_UINT32_T, 0,
                context.comm);
    return result;
}
