// The level-by-level peeling of parallel_peeling.h.
//
// deg[u] is u's degree among the vertices not yet removed, exact for every
// vertex still waiting for its level (removed neighbours decrement it once
// each; a vertex scheduled for removal is no longer decremented).
// core[u] is -1 until u is scheduled, then its level. queue holds the
// scheduled vertices in order; each layer is a stretch of it.
//
// 1. Scan the vertices not yet scheduled (all of them at first): how many,
//    their degrees' sum (twice the edges left) and the smallest degree d.
//    What is left is the j-core for every j from the last level + 1 to d:
//    note its size and its density. Schedule the vertices of degree d.
// 2. If what is left has at most serial_arcs list entries, peel it by
//    minimum degree (its core numbers are the whole graph's) and stop.
// 3. Level d: remove the scheduled layer; each neighbour whose degree falls
//    from d + 1 to d joins the next layer (exactly one remover sees that
//    step, so it joins once); repeat until a layer is empty. Back to 1.
// The scans leave out the scheduled vertices, so the list they read shrinks
// with what is left; a vertex still there at level k has more than k
// neighbours, so the scans read O(m log k_max) entries in all.
#include "parallel_peeling.h"

#include <omp.h>

#include <algorithm>

#include "parallel_steps.h"
#include "step_poll.h"

namespace {

constexpr int32_t unscheduled = -1;
constexpr int64_t ahead = 16;

struct peel_state {
    const int64_t* offsets;
    const int32_t* nb;
    int32_t* deg;
    int32_t* core;
    int32_t* queue;
    int64_t tail = 0;  // the queue's length
};

// What a scan finds: the vertices left, twice their edges, the smallest
// degree among them, and the list entries of the vertices it schedules.
struct scan_result {
    int64_t left = 0;
    int64_t degrees = 0;
    int32_t smallest = 0;
    int64_t scheduled_arcs = 0;
};

// Step 1 over `from[0 .. size)` (or over 0 .. size - 1 when `from` is
// null), after level `done`: the vertices left of degree above the smallest
// go to `kept`, the others to the queue. A vertex is scheduled exactly when
// its degree is at most `done` (it was scheduled on reaching its level and
// never decremented since; the others have more than `done` neighbours left).
scan_result scan(peel_state& s, const int32_t* from, int64_t size, int32_t done, std::vector<int32_t>& kept, int team) {
    struct piece {
        int64_t left = 0, degrees = 0, at_smallest = 0, smallest_arcs = 0, queue_at = 0, kept_at = 0;
        int32_t smallest = INT32_MAX;
    };
    std::vector<piece> pieces(static_cast<size_t>(team));
    scan_result result;
    // At most `size` are kept: with the room made here, the resize inside
    // the region below never allocates (nothing may throw there).
    kept.reserve(static_cast<size_t>(size));
#pragma omp parallel num_threads(team) if (team > 1)
    {
        const int t = omp_get_thread_num();
        const int64_t begin = size * t / team;
        const int64_t end = size * (t + 1) / team;
        piece& mine = pieces[static_cast<size_t>(t)];
        for (int64_t i = begin; i < end; ++i) {
            const int32_t u = from != nullptr ? from[i] : static_cast<int32_t>(i);
            const int32_t d = s.deg[u];
            if (d <= done) continue;  // scheduled
            ++mine.left;
            mine.degrees += d;
            if (d < mine.smallest) {
                mine.smallest = d;
                mine.at_smallest = 0;
                mine.smallest_arcs = 0;
            }
            if (d == mine.smallest) {
                ++mine.at_smallest;
                mine.smallest_arcs += s.offsets[u + 1] - s.offsets[u];
            }
        }
#pragma omp barrier
#pragma omp single
        {
            int32_t smallest = INT32_MAX;
            for (const piece& p : pieces)
                if (p.left > 0) smallest = std::min(smallest, p.smallest);
            int64_t queue_at = s.tail;
            int64_t kept_at = 0;
            for (piece& p : pieces) {
                const int64_t scheduled = p.left > 0 && p.smallest == smallest ? p.at_smallest : 0;
                p.queue_at = queue_at;
                p.kept_at = kept_at;
                queue_at += scheduled;
                kept_at += p.left - scheduled;
                result.left += p.left;
                result.degrees += p.degrees;
                if (scheduled > 0) result.scheduled_arcs += p.smallest_arcs;
            }
            result.smallest = smallest;
            s.tail = queue_at;
            kept.resize(static_cast<size_t>(kept_at));
        }
        const int32_t smallest = result.smallest;
        int64_t queue_at = mine.queue_at;
        int64_t kept_at = mine.kept_at;
        for (int64_t i = begin; i < end; ++i) {
            const int32_t u = from != nullptr ? from[i] : static_cast<int32_t>(i);
            const int32_t d = s.deg[u];
            if (d <= done) continue;
            if (d == smallest) {
                s.core[u] = smallest;
                s.queue[queue_at++] = u;
            } else {
                kept[static_cast<size_t>(kept_at++)] = u;
            }
        }
    }
    return result;
}

// Step 3 for the layer queue[begin .. end) at `level`: the list entries of
// the next layer. On the threads (parallel), degrees drop by atomic steps
// and each thread appends the vertices it schedules a block at a time.
template <bool parallel>
int64_t remove_layer(peel_state& s, int64_t begin, int64_t end, int32_t level, int team) {
    int64_t next_arcs = 0;
    int64_t tail = s.tail;
#pragma omp parallel num_threads(team) reduction(+ : next_arcs) if (parallel)
    {
        constexpr int block = 256;
        int32_t found[block];
        int used = 0;
        const auto flush = [&] {
            const int64_t at = parallel ? __atomic_fetch_add(&tail, used, __ATOMIC_RELAXED) : (tail += used) - used;
            std::copy(found, found + used, s.queue + at);
            used = 0;
        };
#pragma omp for schedule(dynamic, 64)
        for (int64_t i = begin; i < end; ++i) {
            const int32_t v = s.queue[i];
            const int64_t last = s.offsets[v + 1];
            for (int64_t a = s.offsets[v]; a < last; ++a) {
                // The degrees are read at random: ask for one well ahead.
                if (a + ahead < last) __builtin_prefetch(s.deg + s.nb[a + ahead]);
                const int32_t w = s.nb[a];
                int32_t* dw = s.deg + w;
                bool falls;
                if (parallel) {
                    falls = __atomic_load_n(dw, __ATOMIC_RELAXED) > level &&
                            __atomic_fetch_sub(dw, 1, __ATOMIC_RELAXED) == level + 1;
                } else {
                    // Without a branch on the common case (the neighbour is
                    // above the level, or gone, at random).
                    const int32_t d = *dw;
                    *dw = d - (d > level);
                    falls = d == level + 1;
                }
                if (!falls) continue;
                s.core[w] = level;
                next_arcs += s.offsets[w + 1] - s.offsets[w];
                found[used++] = w;
                if (used == block) flush();
            }
        }
        if (used > 0) flush();
    }
    s.tail = tail;
    return next_arcs;
}

}  // namespace

parallel_peeling_outcome peel_in_parallel(const simple_graph& graph, const parallel_peeling_settings& settings) {
    parallel_peeling_outcome out;
    const int64_t n = vertex_count(graph);
    if (n == 0 || static_cast<int64_t>(graph.neighbours.size()) <= settings.serial_arcs) {
        out.peel = peel_min_degree(graph);
        out.tail_k = 0;
        return out;
    }
    peeling_outcome& peel = out.peel;
    peel.core_number.assign(static_cast<size_t>(n), unscheduled);
    std::vector<int32_t> deg(static_cast<size_t>(n));
    std::vector<int32_t> queue(static_cast<size_t>(n));
    peel_state s{graph.offsets.data(), graph.neighbours.data(), deg.data(), peel.core_number.data(), queue.data()};
    const int most = std::max(settings.threads, 1);
    const size_t step = static_cast<size_t>(std::max<int64_t>(settings.parallel_step, 1));
#pragma omp parallel for num_threads(threads_for_work(static_cast<size_t>(n), step, most)) schedule(static)
    for (int64_t u = 0; u < n; ++u) deg[static_cast<size_t>(u)] = static_cast<int32_t>(s.offsets[u + 1] - s.offsets[u]);

    std::vector<int32_t> left, kept;  // the vertices not yet scheduled, and the next such list
    // The densest k-core met: best_k (its edges, its vertices), unless the
    // remainder's peeling meets a denser set.
    int64_t best_edges = 0, best_vertices = 1, best_k = 0;
    bool best_from_tail = false;
    int32_t level = -1;  // the last level removed
    for (bool first = true;; first = false) {
        // A safe point between the threads' steps, as between the layers below.
        step_poll_point();
        // 1.
        const int64_t size = first ? n : static_cast<int64_t>(left.size());
        const int scan_team = threads_for_work(static_cast<size_t>(size), step, most);
        ++(scan_team > 1 ? out.parallel_steps : out.serial_steps);
        const int64_t layer_begin = s.tail;
        const scan_result found = scan(s, first ? nullptr : left.data(), size, level, kept, scan_team);
        left.swap(kept);
        if (found.left == 0) break;
        const int64_t edges = found.degrees / 2;
        for (int32_t j = level + 1; j <= found.smallest; ++j) {
            peel.core_vertices.push_back(found.left);
            peel.core_edges.push_back(edges);
        }
        if (denser(density_fraction{edges, found.left}, density_fraction{best_edges, best_vertices})) {
            best_edges = edges;
            best_vertices = found.left;
            best_k = found.smallest;
        }

        // 2.
        if (found.degrees <= settings.serial_arcs) {
            out.tail_k = found.smallest;
            std::vector<char> keep(static_cast<size_t>(n));
            for (int64_t u = 0; u < n; ++u) {
                const int32_t c = peel.core_number[static_cast<size_t>(u)];
                keep[static_cast<size_t>(u)] = c == unscheduled || c == found.smallest;
            }
            std::vector<int32_t>().swap(deg);
            std::vector<int32_t>().swap(queue);
            std::vector<int32_t>().swap(left);
            std::vector<int32_t>().swap(kept);
            const induced_subgraph rest = induce(graph, keep);
            peeling_outcome tail = peel_min_degree(rest.graph);
            for (size_t i = 0; i < rest.original.size(); ++i)
                peel.core_number[static_cast<size_t>(rest.original[i])] = tail.core_number[i];
            for (size_t j = static_cast<size_t>(found.smallest) + 1; j < tail.core_vertices.size(); ++j) {
                peel.core_vertices.push_back(tail.core_vertices[j]);
                peel.core_edges.push_back(tail.core_edges[j]);
            }
            if (denser(tail.best, density_fraction{best_edges, best_vertices})) {
                best_from_tail = true;
                peel.best_edges = tail.best_edges;
                peel.best = tail.best;
                peel.best_set = std::move(tail.best_set);
                for (int32_t& u : peel.best_set) u = rest.original[static_cast<size_t>(u)];
            }
            break;
        }

        // 3.
        level = found.smallest;
        ++out.levels;
        int64_t begin = layer_begin;
        int64_t arcs = found.scheduled_arcs;
        while (begin < s.tail) {
            step_poll_point();
            const int64_t end = s.tail;
            const int team = threads_for_work(static_cast<size_t>(arcs), step, most);
            ++(team > 1 ? out.parallel_steps : out.serial_steps);
            arcs = team > 1 ? remove_layer<true>(s, begin, end, level, team) : remove_layer<false>(s, begin, end, level, 1);
            begin = end;
        }
    }
    peel.max_core = static_cast<int32_t>(peel.core_vertices.size()) - 1;
    if (!best_from_tail) {
        peel.best_edges = best_edges;
        peel.best = reduced(best_edges, best_vertices);
        peel.best_set.reserve(static_cast<size_t>(best_vertices));
        for (int64_t u = 0; u < n; ++u)
            if (peel.core_number[static_cast<size_t>(u)] >= best_k) peel.best_set.push_back(static_cast<int32_t>(u));
    }
    return out;
}
