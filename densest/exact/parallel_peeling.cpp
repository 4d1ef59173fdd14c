// The level-by-level peeling of parallel_peeling.h.
//
// deg[u] is u's degree among the vertices not yet removed, exact for every
// vertex still waiting for its level (removed neighbours decrement it once
// each; a vertex scheduled for removal is no longer decremented).
// core[u] is -1 until u is scheduled, then its level.
//
// 1. Scan the vertices not yet scheduled (all of them at first): how many,
//    their degrees' sum (twice the edges left), their lists' entries and the
//    smallest degree d. What is left is the j-core for every j from the last
//    level + 1 to d: note its size and its density. Schedule the vertices of
//    degree d (they start the queue of the level).
// 2. If what is left has at most serial_arcs list entries, peel it by
//    minimum degree (its core numbers are the whole graph's) and stop.
// 3. If most entries of the lists left lead to removed vertices, go on with
//    the subgraph induced by what is left (a stage): its lists hold only
//    live neighbours and its arrays are small enough to stay in the cache.
// 4. Level d: remove the queued vertices; each neighbour whose degree falls
//    from d + 1 to d is scheduled by the remover that made it fall (exactly
//    one sees that step) and removed in the same level, until none is left.
//    Back to 1.
// On the threads a level is one parallel step whatever its depth: each
// thread takes queued vertices a few at a time and removes the vertices it
// schedules itself, from a small stack of its own; what does not fit there
// goes to the end of the queue, taken in a further step of the same level.
// The set removed at level d is every vertex of core number d, whoever
// removes it and in whatever order, so the core numbers, the sizes and the
// first set do not depend on the threads.
// The scans leave out the scheduled vertices, so the list they read shrinks
// with what is left; a vertex still there at level k has more than k
// neighbours, so the scans read O(m log k_max) entries in all.
#include "parallel_peeling.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "parallel_steps.h"
#include "step_poll.h"
#include "step_team.h"

namespace {

constexpr int32_t unscheduled = -1;
constexpr int64_t ahead = 16;
// The most vertices a thread keeps to remove itself.
constexpr int most_own_stack = 4096;

// The graph of a stage (the input, or what was left of it) and its state.
struct peel_state {
    const int64_t* offsets;
    const int32_t* nb;
    int32_t* deg;
    int32_t* core;
    int32_t* queue;
    int64_t tail = 0;  // the queue's length
};

// What a scan finds: the vertices left, twice their edges, their lists'
// entries, the smallest degree among them, and the list entries of the
// vertices it schedules.
struct scan_result {
    int64_t left = 0;
    int64_t degrees = 0;
    int64_t lists = 0;
    int32_t smallest = 0;
    int64_t scheduled_arcs = 0;
};

// Step 1 over `from[0 .. size)` (or over 0 .. size - 1 when `from` is
// null), after level `done`: the vertices left of degree above the smallest
// go to `kept`, the others to the queue, both in the order of `from`. A
// vertex is scheduled exactly when its degree is at most `done` (it was
// scheduled on reaching its level and never decremented since; the others
// have more than `done` neighbours left).
scan_result scan(peel_state& s, const int32_t* from, int64_t size, int32_t done, std::vector<int32_t>& kept,
                 step_team& team, int pieces_wanted) {
    struct piece {
        int64_t left = 0, degrees = 0, lists = 0, at_smallest = 0, smallest_arcs = 0, queue_at = 0, kept_at = 0;
        int32_t smallest = INT32_MAX;
    };
    const int count = std::max(pieces_wanted, 1);
    std::vector<piece> pieces(static_cast<size_t>(count));
    scan_result result;
    // At most `size` are kept: with the room made here, the resize below
    // never allocates.
    kept.reserve(static_cast<size_t>(size));
    // The pieces are fixed by their number alone, and each is taken whole
    // by one thread, so the queue and `kept` come out in the order of `from`.
    std::atomic<int> next{0};
    team.run(count, [&](int) {
        for (int p; (p = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            piece& mine = pieces[static_cast<size_t>(p)];
            for (int64_t i = size * p / count, end = size * (p + 1) / count; i < end; ++i) {
                const int32_t u = from != nullptr ? from[i] : static_cast<int32_t>(i);
                const int32_t d = s.deg[u];
                if (d <= done) continue;  // scheduled
                const int64_t list = s.offsets[u + 1] - s.offsets[u];
                ++mine.left;
                mine.degrees += d;
                mine.lists += list;
                if (d < mine.smallest) {
                    mine.smallest = d;
                    mine.at_smallest = 0;
                    mine.smallest_arcs = 0;
                }
                if (d == mine.smallest) {
                    ++mine.at_smallest;
                    mine.smallest_arcs += list;
                }
            }
        }
    });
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
        result.lists += p.lists;
        if (scheduled > 0) result.scheduled_arcs += p.smallest_arcs;
    }
    result.smallest = smallest;
    s.tail = queue_at;
    kept.resize(static_cast<size_t>(kept_at));
    if (result.left == 0) return result;
    next.store(0, std::memory_order_relaxed);
    team.run(count, [&](int) {
        for (int p; (p = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            int64_t at_queue = pieces[static_cast<size_t>(p)].queue_at;
            int64_t at_kept = pieces[static_cast<size_t>(p)].kept_at;
            for (int64_t i = size * p / count, end = size * (p + 1) / count; i < end; ++i) {
                const int32_t u = from != nullptr ? from[i] : static_cast<int32_t>(i);
                const int32_t d = s.deg[u];
                if (d <= done) continue;
                if (d == smallest) {
                    s.core[u] = smallest;
                    s.queue[at_queue++] = u;
                } else {
                    kept[static_cast<size_t>(at_kept++)] = u;
                }
            }
        }
    });
    return result;
}

// Removes v at `level` on one thread: lowers its live neighbours' degrees
// and hands each one that falls to the level to `found`; returns how many
// it found.
template <class Found>
void remove_alone(peel_state& s, int32_t v, int32_t level, Found&& found) {
    const int64_t last = s.offsets[v + 1];
    for (int64_t a = s.offsets[v]; a < last; ++a) {
        // The degrees are read at random: ask for one well ahead.
        if (a + ahead < last) __builtin_prefetch(s.deg + s.nb[a + ahead]);
        const int32_t w = s.nb[a];
        int32_t* dw = s.deg + w;
        // Without a branch on the common case (the neighbour is above the
        // level, or gone, at random).
        const int32_t d = *dw;
        *dw = d - (d > level);
        if (d != level + 1) continue;
        s.core[w] = level;
        found(w);
    }
}

// The same among threads: degrees drop by atomic steps, and the one step
// that takes a degree from level + 1 to level schedules the vertex.
template <class Found>
void remove_shared(peel_state& s, int32_t v, int32_t level, Found&& found) {
    const int64_t last = s.offsets[v + 1];
    for (int64_t a = s.offsets[v]; a < last; ++a) {
        if (a + ahead < last) __builtin_prefetch(s.deg + s.nb[a + ahead]);
        const int32_t w = s.nb[a];
        int32_t* dw = s.deg + w;
        if (__atomic_load_n(dw, __ATOMIC_RELAXED) <= level) continue;
        if (__atomic_fetch_sub(dw, 1, __ATOMIC_RELAXED) != level + 1) continue;
        s.core[w] = level;
        found(w);
    }
}

// Step 4 on one thread from queue[begin] on, the vertices it schedules
// appended to the queue: stops when the queue is done, or (with `budget` >
// 0) once the queued vertices not yet removed hold at least `budget` list
// entries, enough for the threads. Returns where it stopped and writes the
// list entries of the queue's rest to `pending`.
int64_t remove_on_one_thread(peel_state& s, int64_t begin, int32_t level, int64_t budget, int64_t& pending) {
    int64_t i = begin;
    int64_t arcs = pending;
    while (i < s.tail && (budget <= 0 || arcs < budget)) {
        const int32_t v = s.queue[i++];
        arcs -= s.offsets[v + 1] - s.offsets[v];
        remove_alone(s, v, level, [&](int32_t w) {
            s.queue[s.tail++] = w;
            arcs += s.offsets[w + 1] - s.offsets[w];
        });
    }
    pending = arcs;
    return i;
}

// Step 4 on a team for queue[begin .. end): returns the list entries of
// the vertices it appended to the queue.
int64_t remove_on_threads(peel_state& s, int64_t begin, int64_t end, int32_t level, step_team& team, int wanted,
                          int own_stack) {
    std::atomic<int64_t> spilled_arcs{0};
    std::atomic<int64_t> tail{s.tail};
    std::atomic<int64_t> next{begin};
    constexpr int64_t chunk = 16;
    team.run(wanted, [&](int) {
        int32_t stack[most_own_stack];
        int top = 0;
        constexpr int block = 256;
        int32_t spilled[block];
        int used = 0;
        int64_t arcs = 0;
        const auto flush = [&] {
            const int64_t at = tail.fetch_add(used, std::memory_order_relaxed);
            std::copy(spilled, spilled + used, s.queue + at);
            used = 0;
        };
        const auto found = [&](int32_t w) {
            if (top < own_stack) {
                stack[top++] = w;
                return;
            }
            spilled[used++] = w;
            arcs += s.offsets[w + 1] - s.offsets[w];
            if (used == block) flush();
        };
        for (int64_t c; (c = next.fetch_add(chunk, std::memory_order_relaxed)) < end;) {
            for (int64_t i = c, last = std::min(c + chunk, end); i < last; ++i) {
                remove_shared(s, s.queue[i], level, found);
                while (top > 0) remove_shared(s, stack[--top], level, found);
            }
        }
        if (used > 0) flush();
        spilled_arcs.fetch_add(arcs, std::memory_order_relaxed);
    });
    s.tail = tail.load(std::memory_order_relaxed);
    return spilled_arcs.load(std::memory_order_relaxed);
}

// The stage the peeling works on: the input graph, or the subgraph induced
// by what was left of it, with the way back to the input's vertices.
struct stage {
    const simple_graph* graph = nullptr;
    simple_graph owned;
    std::vector<int32_t> original;  // empty: the input itself
    std::vector<int32_t> deg, core, queue;
    peel_state state() {
        return peel_state{graph->offsets.data(), graph->neighbours.data(), deg.data(), core.data(), queue.data(), 0};
    }
    int32_t input_vertex(int64_t u) const {
        return original.empty() ? static_cast<int32_t>(u) : original[static_cast<size_t>(u)];
    }
};

// Runs body(i) for i in [0, size) on up to `wanted` threads of the team,
// in chunks taken in turn.
template <class Body>
void for_each_index(step_team& team, int wanted, int64_t size, Body&& body) {
    constexpr int64_t chunk = 4096;
    std::atomic<int64_t> next{0};
    team.run(wanted, [&](int) {
        for (int64_t c; (c = next.fetch_add(chunk, std::memory_order_relaxed)) < size;)
            for (int64_t i = c, last = std::min(c + chunk, size); i < last; ++i) body(i);
    });
}

// Writes the core numbers found in `st` to the input's vertices.
void hand_back_cores(const stage& st, std::vector<int32_t>& core_number, step_team& team, size_t step) {
    if (st.original.empty()) return;  // written in place
    const int64_t n = static_cast<int64_t>(st.original.size());
    for_each_index(team, threads_for_work(static_cast<size_t>(n), step, team.threads()), n, [&](int64_t u) {
        const int32_t c = st.core[static_cast<size_t>(u)];
        if (c != unscheduled) core_number[static_cast<size_t>(st.original[static_cast<size_t>(u)])] = c;
    });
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
    const int most = std::max(settings.threads, 1);
    const size_t step = static_cast<size_t>(std::max<int64_t>(settings.parallel_step, 1));
    const size_t scan_step = static_cast<size_t>(std::max<int64_t>(settings.scan_step, 1));
    step_team team(most);
    const int own_stack = std::clamp(settings.own_stack, 1, most_own_stack);

    stage st;
    st.graph = &graph;
    st.deg.resize(static_cast<size_t>(n));
    st.queue.resize(static_cast<size_t>(n));
    // The input's stage writes its core numbers in place.
    std::vector<int32_t>().swap(st.core);
    peel_state s{graph.offsets.data(), graph.neighbours.data(), st.deg.data(), peel.core_number.data(), st.queue.data()};
    for_each_index(team, threads_for_work(static_cast<size_t>(n), scan_step, most), n, [&](int64_t u) {
        st.deg[static_cast<size_t>(u)] = static_cast<int32_t>(s.offsets[u + 1] - s.offsets[u]);
    });

    std::vector<int32_t> left, kept;  // the vertices not yet scheduled, and the next such list
    // The densest k-core met: best_k (its edges, its vertices), unless the
    // remainder's peeling meets a denser set.
    int64_t best_edges = 0, best_vertices = 1, best_k = 0;
    bool best_from_tail = false;
    int32_t level = -1;  // the last level removed
    bool whole = true;   // `left` is every vertex of the stage (not listed)
    for (;;) {
        // A safe point between the threads' steps, as between the steps below.
        step_poll_point();
        // 1.
        const int64_t size = whole ? vertex_count(*st.graph) : static_cast<int64_t>(left.size());
        const int scan_team = threads_for_work(static_cast<size_t>(size), scan_step, most);
        ++(scan_team > 1 ? out.parallel_steps : out.serial_steps);
        s.tail = 0;
        const scan_result found = scan(s, whole ? nullptr : left.data(), size, level, kept, team, scan_team);
        left.swap(kept);
        whole = false;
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
            const int64_t stage_n = vertex_count(*st.graph);
            std::vector<char> keep(static_cast<size_t>(stage_n));
            for (int64_t u = 0; u < stage_n; ++u) {
                const int32_t c = s.core[u];
                keep[static_cast<size_t>(u)] = c == unscheduled || c == found.smallest;
            }
            hand_back_cores(st, peel.core_number, team, scan_step);
            std::vector<int32_t>().swap(st.deg);
            std::vector<int32_t>().swap(st.queue);
            std::vector<int32_t>().swap(left);
            std::vector<int32_t>().swap(kept);
            const induced_subgraph rest = induce(*st.graph, keep);
            peeling_outcome tail = peel_min_degree(rest.graph);
            for (size_t i = 0; i < rest.original.size(); ++i)
                peel.core_number[static_cast<size_t>(st.input_vertex(rest.original[i]))] = tail.core_number[i];
            for (size_t j = static_cast<size_t>(found.smallest) + 1; j < tail.core_vertices.size(); ++j) {
                peel.core_vertices.push_back(tail.core_vertices[j]);
                peel.core_edges.push_back(tail.core_edges[j]);
            }
            if (denser(tail.best, density_fraction{best_edges, best_vertices})) {
                best_from_tail = true;
                peel.best_edges = tail.best_edges;
                peel.best = tail.best;
                peel.best_set = std::move(tail.best_set);
                for (int32_t& u : peel.best_set) u = st.input_vertex(rest.original[static_cast<size_t>(u)]);
            }
            break;
        }
        level = found.smallest;

        // 3.
        if (static_cast<double>(found.degrees) <= settings.compact_share * static_cast<double>(found.lists)) {
            step_poll_point();
            const int64_t stage_n = vertex_count(*st.graph);
            std::vector<char> keep(static_cast<size_t>(stage_n));
            for (int64_t u = 0; u < stage_n; ++u) {
                const int32_t c = s.core[u];
                keep[static_cast<size_t>(u)] = c == unscheduled || c == level;
            }
            hand_back_cores(st, peel.core_number, team, scan_step);
            induced_subgraph rest = induce(*st.graph, keep);
            for (int32_t& u : rest.original) u = st.input_vertex(u);
            stage next;
            next.owned = std::move(rest.graph);
            next.graph = &next.owned;
            next.original = std::move(rest.original);
            const int64_t next_n = static_cast<int64_t>(next.original.size());
            next.deg.resize(static_cast<size_t>(next_n));
            next.core.resize(static_cast<size_t>(next_n));
            next.queue.resize(static_cast<size_t>(next_n));
            st = std::move(next);
            st.graph = &st.owned;
            s = st.state();
            // The renumbering keeps the order, and a vertex's list in the
            // stage is its live neighbours: the level's queue (degree
            // `level`) and the list left come out as they were, in the new
            // ids.
            left.clear();
            int64_t tail = 0;
            for (int64_t u = 0; u < next_n; ++u) {
                const int32_t d = static_cast<int32_t>(s.offsets[u + 1] - s.offsets[u]);
                st.deg[static_cast<size_t>(u)] = d;
                if (d == level) {
                    st.core[static_cast<size_t>(u)] = level;
                    st.queue[static_cast<size_t>(tail++)] = static_cast<int32_t>(u);
                } else {
                    st.core[static_cast<size_t>(u)] = unscheduled;
                    left.push_back(static_cast<int32_t>(u));
                }
            }
            s.tail = tail;
            ++out.stages;
        }

        // 4.
        ++out.levels;
        int64_t begin = 0;
        int64_t arcs = found.scheduled_arcs;
        const int64_t budget = most > 1 ? static_cast<int64_t>(2 * step) : 0;
        while (begin < s.tail) {
            step_poll_point();
            const int64_t end = s.tail;
            const int wanted = threads_for_work(static_cast<size_t>(arcs), step, most);
            ++(wanted > 1 ? out.parallel_steps : out.serial_steps);
            if (wanted > 1) {
                const int64_t tail_before = s.tail;
                arcs = remove_on_threads(s, begin, end, level, team, wanted, own_stack);
                out.handed_to_queue += s.tail - tail_before;
                begin = end;
            } else {
                begin = remove_on_one_thread(s, begin, level, budget, arcs);
            }
        }
    }
    hand_back_cores(st, peel.core_number, team, scan_step);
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
