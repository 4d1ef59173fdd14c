// The level-by-level peeling of parallel_peeling.h.
//
// deg[u] is u's degree among the vertices not yet removed, exact for every
// vertex still waiting for its level (removed neighbours decrement it once
// each; a vertex scheduled for removal is no longer decremented).
// core[u] is -1 until u is scheduled, then its level.
//
// The vertices left are split by a bound b >= the level: the near ones
// (degree at most b) are listed and scanned at every level; the far ones
// (degree above b) are counted (how many, their degrees' sum) by the
// removals, and the one decrement that takes a far degree from b + 1 to b
// lists that vertex with the near ones. Only when no near
// vertex is left is every vertex left scanned, and a new bound set.
//
// The list entries of the vertices left are the stage's less those of the
// vertices removed, which the removals count as they read the lists; the
// scans read only degrees.
//
// 1. Scan the near vertices (or, with none left, all): how many, their
//    degrees' sum and the smallest degree d. With the far counts, what is left is the j-core for every j from the last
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
#include "parallel_peeling.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <utility>

#include "parallel_steps.h"
#include "step_poll.h"
#include "step_team.h"

namespace {

constexpr int32_t unscheduled = -1;
constexpr int64_t ahead = 16;
// The most vertices a thread keeps to remove itself.
constexpr int most_own_stack = 4096;
// The pieces of a scan for each thread, at most.
constexpr int pieces_per_thread = 4;

// The graph of a stage (the input, or what was left of it) and its state.
struct peel_state {
    const int64_t* offsets;
    const int32_t* nb;
    int32_t* deg;
    int32_t* core;
    int32_t* queue;
    int32_t* joined;  // far vertices that fell to the bound since the last scan
    int64_t tail = 0;          // the queue's length
    int64_t joined_count = 0;
    int32_t bound = 0;
    int64_t list(int32_t u) const { return offsets[u + 1] - offsets[u]; }
};

// The far vertices' counts, or what the removals took from them.
struct far_counts {
    int64_t vertices = 0, degrees = 0;
};

// What the removals of a level took: from the far vertices' counts, the
// list entries of the vertices removed, and the decrements to hubs counted
// apart.
struct removal_counts {
    far_counts far;
    int64_t lists = 0;
    int64_t hub_decrements = 0;
};

// What a scan finds among the vertices it reads: the vertices left, their
// degrees' sum, the smallest degree among them, the list entries of the
// vertices it schedules, and (when it sets a new bound) the far ones among
// them.
struct scan_result {
    int64_t left = 0;
    int64_t degrees = 0;
    int32_t smallest = 0;
    int64_t scheduled_arcs = 0;
    far_counts far;
};

// The bound set when every vertex left is scanned and the smallest degree
// is d: twice d and `floor` more, so that the near vertices are the ones
// the next levels remove, and the bounds grow geometrically.
int32_t bound_for(int32_t smallest, int32_t floor) {
    const int64_t b = 2 * static_cast<int64_t>(smallest) + floor;
    return static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX - 1));
}

// Step 1 over `from[0 .. size)` (or over 0 .. size - 1 when `from` is
// null), after level `done`: the vertices left of the smallest degree go to
// the queue, the others to `near`, or (with `rebound`, which sets a new
// bound from the smallest degree) to `near` or `far` by the bound, all in
// the order of `from`. A vertex is scheduled exactly when its degree is at
// most `done` (it was scheduled on reaching its level and never decremented
// since; the others have more than `done` neighbours left).
scan_result scan(peel_state& s, const int32_t* from, int64_t size, int32_t done, bool rebound, int32_t floor,
                 std::vector<int32_t>& near, std::vector<int32_t>& far, step_team& team, int pieces_wanted) {
    struct piece {
        int64_t left = 0, degrees = 0, at_smallest = 0, smallest_arcs = 0;
        int64_t near_count = 0, queue_at = 0, near_at = 0, far_at = 0;
        far_counts far;
        int32_t smallest = INT32_MAX;
    };
    const int count = std::max(pieces_wanted, 1);
    std::vector<piece> pieces(static_cast<size_t>(count));
    scan_result result;
    // At most `size` go to each list: with the room made here, the resizes
    // below never allocate.
    near.reserve(static_cast<size_t>(size));
    if (rebound) far.reserve(static_cast<size_t>(size));
    const auto vertex = [from](int64_t i) { return from != nullptr ? from[i] : static_cast<int32_t>(i); };
    // A listed vertex's degree is read at random: ask for it well ahead.
    const auto ask_ahead = [&s, from](int64_t i, int64_t end) {
        if (from != nullptr && i + ahead < end) __builtin_prefetch(s.deg + from[i + ahead]);
    };
    // The pieces are fixed by their number alone, and each is taken whole
    // by one thread, so the lists come out in the order of `from`.
    std::atomic<int> next{0};
    const auto each_piece = [&](auto&& body) {
        next.store(0, std::memory_order_relaxed);
        team.run(std::min(count, team.threads()), [&](int) {
            for (int p; (p = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                body(pieces[static_cast<size_t>(p)], size * p / count, size * (p + 1) / count);
        });
    };
    // A listed scan also writes, where its piece starts, the vertices left
    // to `near` and those of degree done + 1 to the queue: the smallest
    // degree is at least done + 1, so once any vertex has that degree it is
    // the level's, and the lists need only be closed up, not read again.
    const bool listed = !rebound && from != nullptr;
    if (listed) near.resize(static_cast<size_t>(size));
    const int32_t next_level = done + 1;
    each_piece([&](piece& mine, int64_t begin, int64_t end) {
        int64_t at_near = begin, at_queue = s.tail + begin;
        for (int64_t i = begin; i < end; ++i) {
            ask_ahead(i, end);
            const int32_t u = vertex(i);
            const int32_t d = s.deg[u];
            if (d <= done) continue;  // scheduled
            ++mine.left;
            mine.degrees += d;
            if (d < mine.smallest) {
                mine.smallest = d;
                mine.at_smallest = 0;
            }
            mine.at_smallest += d == mine.smallest;
            if (!listed) continue;
            near[static_cast<size_t>(at_near++)] = u;
            if (d == next_level) {
                s.core[u] = next_level;
                s.queue[at_queue++] = u;
                mine.smallest_arcs += s.list(u);
            }
        }
    });
    int32_t smallest = INT32_MAX;
    for (const piece& p : pieces)
        if (p.left > 0) smallest = std::min(smallest, p.smallest);
    for (piece& p : pieces) {
        p.at_smallest = p.left > 0 && p.smallest == smallest ? p.at_smallest : 0;
        result.left += p.left;
        result.degrees += p.degrees;
    }
    result.smallest = smallest;
    if (result.left == 0) {
        near.clear();
        if (rebound) far.clear();
        return result;
    }
    if (listed && smallest == next_level) {
        // Close up the pieces' lists, in the order of the pieces. The
        // vertices queued stay in `near` too; the next scan passes them by.
        int64_t at_near = 0, at_queue = s.tail;
        for (int p = 0; p < count; ++p) {
            const piece& mine = pieces[static_cast<size_t>(p)];
            const int64_t begin = size * p / count;
            if (at_near != begin)
                std::copy(near.begin() + begin, near.begin() + begin + mine.left, near.begin() + at_near);
            if (at_queue != s.tail + begin)
                std::copy(s.queue + s.tail + begin, s.queue + s.tail + begin + mine.at_smallest, s.queue + at_queue);
            at_near += mine.left;
            at_queue += mine.at_smallest;
            result.scheduled_arcs += mine.smallest_arcs;
        }
        near.resize(static_cast<size_t>(at_near));
        s.tail = at_queue;
        return result;
    }
    if (rebound) s.bound = bound_for(smallest, floor);
    const int32_t bound = s.bound;
    // The near ones of each piece: on a new bound, counted first.
    if (rebound) {
        each_piece([&](piece& mine, int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                ask_ahead(i, end);
                const int32_t u = vertex(i);
                const int32_t d = s.deg[u];
                if (d <= done || d == smallest) continue;
                if (d <= bound) {
                    ++mine.near_count;
                } else {
                    ++mine.far.vertices;
                    mine.far.degrees += d;
                }
            }
        });
    } else {
        for (piece& p : pieces) p.near_count = p.left - p.at_smallest;
    }
    int64_t queue_at = s.tail, near_at = 0, far_at = 0;
    for (piece& p : pieces) {
        p.queue_at = queue_at;
        p.near_at = near_at;
        p.far_at = far_at;
        queue_at += p.at_smallest;
        near_at += p.near_count;
        far_at += p.far.vertices;
        result.far.vertices += p.far.vertices;
        result.far.degrees += p.far.degrees;
    }
    s.tail = queue_at;
    near.resize(static_cast<size_t>(near_at));
    if (rebound) far.resize(static_cast<size_t>(far_at));
    each_piece([&](piece& mine, int64_t begin, int64_t end) {
        int64_t at_queue = mine.queue_at, at_near = mine.near_at, at_far = mine.far_at;
        for (int64_t i = begin; i < end; ++i) {
            ask_ahead(i, end);
            const int32_t u = vertex(i);
            const int32_t d = s.deg[u];
            if (d <= done) continue;
            if (d == smallest) {
                s.core[u] = smallest;
                s.queue[at_queue++] = u;
                mine.smallest_arcs += s.list(u);
            } else if (d <= bound) {
                near[static_cast<size_t>(at_near++)] = u;
            } else {
                far[static_cast<size_t>(at_far++)] = u;
            }
        }
    });
    for (const piece& p : pieces) result.scheduled_arcs += p.smallest_arcs;
    return result;
}

// Asks for the line of *p to be brought in to be written: a line fetched to
// be read and then written costs a second exchange between the caches when
// other threads hold it. (PREFETCHW runs as a no-op on x86 processors
// without it; the compilers' own write prefetch needs a -march that has it.)
inline void prefetch_for_write(const int32_t* p) {
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*p));
#else
    __builtin_prefetch(p, 1);
#endif
}

// A thread's decrements to the hubs in one step (the vertices of a degree
// far above the level), counted apart and applied once at the step's end:
// many threads lowering the same few degrees one at a time would take turns
// at their cache lines for much of the step. Counting them apart is sound
// because a hub is not scheduled before the step's end anyway: its degree
// is lowered by atomic steps (fetch and subtract), each sees the degree it
// lowers, so exactly one of them passes the bound and exactly one the level,
// however many decrements each takes at once.
class hub_counts {
public:
    // A table of 2^bits slots, at most half of them used.
    explicit hub_counts(int bits)
        : bits_(bits),
          mask_((uint32_t{1} << bits) - 1),
          most_(size_t{1} << (bits - 1)),
          vertex_(size_t{1} << bits, free_slot),
          count_(size_t{1} << bits, 0) {
        used_.reserve(most_);
    }
    // Counts one decrement of w, or returns false when the table is full.
    bool add(int32_t w) {
        for (uint32_t at = (static_cast<uint32_t>(w) * 2654435761u) >> (32 - bits_);; at = (at + 1) & mask_) {
            if (vertex_[at] == w) {
                ++count_[at];
                return true;
            }
            if (vertex_[at] != free_slot) continue;
            if (used_.size() == most_) return false;
            vertex_[at] = w;
            count_[at] = 1;
            used_.push_back(static_cast<int32_t>(at));
            return true;
        }
    }
    // Hands each counted (vertex, decrements) to `apply` and empties the table.
    template <class Apply>
    void drain(Apply&& apply) {
        for (const int32_t at : used_) {
            apply(vertex_[static_cast<size_t>(at)], count_[static_cast<size_t>(at)]);
            vertex_[static_cast<size_t>(at)] = free_slot;
        }
        used_.clear();
    }

private:
    static constexpr int32_t free_slot = -1;
    int bits_;
    uint32_t mask_;
    size_t most_;
    std::vector<int32_t> vertex_, count_, used_;
};

// What lowering w's degree by `by` from d > level does, beyond the far
// degrees' sum losing what w loses while far (counted by the caller): a far
// vertex that falls to the bound or below joins the near ones, and one that
// falls to the level or below is scheduled. `d` is the degree read as it
// was lowered, so of all the decrements of one degree exactly one passes
// each value. Returns whether w was scheduled.
template <bool shared>
bool after_lowering(peel_state& s, int32_t w, int32_t d, int32_t by, int32_t level, int32_t bound, far_counts& far) {
    const int32_t now = d - by;
    if (now > bound) return false;
    if (d > bound) {
        ++far.vertices;
        far.degrees += bound;
        if (now > level) {
            const int64_t at = shared ? __atomic_fetch_add(&s.joined_count, 1, __ATOMIC_RELAXED) : s.joined_count++;
            s.joined[at] = w;
        }
    }
    if (now > level) return false;
    s.core[w] = level;
    return true;
}

// Removes v at `level`: lowers its live neighbours' degrees and hands each
// one that falls to the level to `found`; returns the entries of v's list. Among threads (shared) degrees
// drop by atomic steps, and the one step that takes a degree from level + 1
// to level schedules the vertex; a hub's decrements (degree above
// `hub_above`, with `hubs`) are counted in `hubs` instead.
template <bool shared, class Found>
int64_t remove_vertex(peel_state& s, int32_t v, int32_t level, far_counts& far, Found&& found,
                      hub_counts* hubs = nullptr, int32_t hub_above = INT32_MAX) {
    // Copies, since the degrees written below could alias the state's fields.
    const int32_t bound = s.bound;
    const int32_t* nb = s.nb;
    int32_t* deg = s.deg;
    const int64_t first = s.offsets[v], last = s.offsets[v + 1];
    int64_t far_degrees = 0;
    for (int64_t a = first; a < last; ++a) {
        // The degrees are read at random: ask for one well ahead.
        if (a + ahead < last) prefetch_for_write(deg + nb[a + ahead]);
        const int32_t w = nb[a];
        int32_t* dw = deg + w;
        int32_t d;
        if (shared) {
            const int32_t seen = __atomic_load_n(dw, __ATOMIC_RELAXED);
            if (seen <= level) continue;
            if (seen > hub_above && hubs->add(w)) continue;
            d = __atomic_fetch_sub(dw, 1, __ATOMIC_RELAXED);
            if (d <= level) continue;  // scheduled meanwhile by another thread
        } else {
            // Without a branch on the common cases (the neighbour is far,
            // near or gone, at random).
            d = *dw;
            *dw = d - (d > level);
        }
        far_degrees += d > bound;
        if (d > level && (d == bound + 1 || d == level + 1) && after_lowering<shared>(s, w, d, 1, level, bound, far))
            found(w);
    }
    far.degrees += far_degrees;
    return last - first;
}

// Before queue[i] is removed, asks for what the removals of the next
// vertices of queue[.. end) read first: a list's bounds, then its first
// entries, then the degrees they lead to, each a random read that needs the
// one before. Most lists are too short for the prefetches inside the list.
inline void ask_for_next(const peel_state& s, const int32_t* queue, int64_t i, int64_t end) {
    if (i + 8 < end) __builtin_prefetch(s.offsets + queue[i + 8]);
    if (i + 4 < end) __builtin_prefetch(s.nb + s.offsets[queue[i + 4]]);
    if (i + 1 < end) {
        const int32_t v = queue[i + 1];
        const int64_t first = s.offsets[v], last = std::min(s.offsets[v + 1], first + ahead);
        for (int64_t a = first; a < last; ++a) prefetch_for_write(s.deg + s.nb[a]);
    }
}

// Step 4 on one thread from queue[begin] on, the vertices it schedules
// appended to the queue: stops when the queue is done, or (with `budget` >
// 0) once the queued vertices not yet removed hold at least `budget` list
// entries, enough for the threads. Returns where it stopped, writes the
// list entries of the queue's rest to `pending`.
int64_t remove_on_one_thread(peel_state& s, int64_t begin, int32_t level, int64_t budget, int64_t& pending,
                             removal_counts& taken) {
    int64_t i = begin;
    int64_t arcs = pending;
    // A level can be long: safe points inside it too (a peeling given up
    // leaves nothing that is read afterwards).
    step_poll_counter polls;
    while (i < s.tail && (budget <= 0 || arcs < budget)) {
        polls.tick();
        ask_for_next(s, s.queue, i, s.tail);
        const int32_t v = s.queue[i++];
        const int64_t list = remove_vertex<false>(s, v, level, taken.far, [&](int32_t w) {
            s.queue[s.tail++] = w;
            arcs += s.list(w);
        });
        arcs -= list;
        taken.lists += list;
    }
    pending = arcs;
    return i;
}

// Step 4 on a team for queue[begin .. end): returns the list entries of
// the vertices it appended to the queue. With `hubs` (a table for each of
// the team's calls), the decrements to vertices of degree above
// `hub_above` are counted in the tables and applied at the call's end; the
// hubs that fall to the level then are queued for a further step.
int64_t remove_on_threads(peel_state& s, int64_t begin, int64_t end, int32_t level, step_team& team, int wanted,
                          int own_stack, std::vector<hub_counts>* hubs, int32_t hub_above, removal_counts& taken) {
    std::atomic<int64_t> spilled_arcs{0}, counted_apart{0}, removed_lists{0};
    std::atomic<int64_t> far_vertices{0}, far_degrees{0};
    std::atomic<int64_t> tail{s.tail};
    std::atomic<int64_t> next{begin};
    constexpr int64_t chunk = 16;
    team.run(wanted, [&](int call) {
        int32_t stack[most_own_stack];
        int top = 0;
        constexpr int block = 256;
        int32_t spilled[block];
        int used = 0;
        int64_t arcs = 0, lists = 0;
        far_counts mine;
        hub_counts* counts = hubs != nullptr ? &(*hubs)[static_cast<size_t>(call)] : nullptr;
        const int32_t above = counts != nullptr ? hub_above : INT32_MAX;
        const auto flush = [&] {
            const int64_t at = tail.fetch_add(used, std::memory_order_relaxed);
            std::copy(spilled, spilled + used, s.queue + at);
            used = 0;
        };
        const auto spill = [&](int32_t w) {
            spilled[used++] = w;
            arcs += s.list(w);
            if (used == block) flush();
        };
        const auto found = [&](int32_t w) {
            if (top < own_stack) {
                stack[top++] = w;
                return;
            }
            spill(w);
        };
        for (int64_t c; (c = next.fetch_add(chunk, std::memory_order_relaxed)) < end;) {
            for (int64_t i = c, last = std::min(c + chunk, end); i < last; ++i) {
                ask_for_next(s, s.queue, i, last);
                lists += remove_vertex<true>(s, s.queue[i], level, mine, found, counts, above);
                while (top > 0) lists += remove_vertex<true>(s, stack[--top], level, mine, found, counts, above);
            }
        }
        if (counts != nullptr) {
            const int32_t bound = s.bound;
            int64_t apart = 0;
            counts->drain([&](int32_t w, int32_t by) {
                apart += by;
                const int32_t d = __atomic_fetch_sub(s.deg + w, by, __ATOMIC_RELAXED);
                if (d <= level) return;
                if (d > bound) mine.degrees += d - std::max(d - by, bound);
                if (after_lowering<true>(s, w, d, by, level, bound, mine)) spill(w);
            });
            counted_apart.fetch_add(apart, std::memory_order_relaxed);
        }
        if (used > 0) flush();
        spilled_arcs.fetch_add(arcs, std::memory_order_relaxed);
        far_vertices.fetch_add(mine.vertices, std::memory_order_relaxed);
        far_degrees.fetch_add(mine.degrees, std::memory_order_relaxed);
        removed_lists.fetch_add(lists, std::memory_order_relaxed);
    });
    s.tail = tail.load(std::memory_order_relaxed);
    taken.far.vertices += far_vertices.load(std::memory_order_relaxed);
    taken.far.degrees += far_degrees.load(std::memory_order_relaxed);
    taken.lists += removed_lists.load(std::memory_order_relaxed);
    taken.hub_decrements += counted_apart.load(std::memory_order_relaxed);
    return spilled_arcs.load(std::memory_order_relaxed);
}

// An allocator that leaves new elements uninitialised: the stage's arrays
// are written before they are read, and zeroing them first on one thread
// would cost a pass over 4 n bytes each.
template <class T>
struct uninitialised_allocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = uninitialised_allocator<U>;
    };
    uninitialised_allocator() = default;
    template <class U>
    uninitialised_allocator(const uninitialised_allocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using stage_array = std::vector<int32_t, uninitialised_allocator<int32_t>>;

// The stage the peeling works on: the input graph, or the subgraph induced
// by what was left of it, with the way back to the input's vertices.
struct stage {
    const simple_graph* graph = nullptr;
    simple_graph owned;
    std::vector<int32_t> original;  // empty: the input itself
    stage_array deg, core, queue, joined;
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
    const int32_t floor = static_cast<int32_t>(std::clamp<int64_t>(settings.bound_floor, 0, INT32_MAX / 2));
    step_team team(most);
    const int own_stack = std::clamp(settings.own_stack, 1, most_own_stack);
    const int32_t hub_degree = static_cast<int32_t>(std::clamp<int64_t>(settings.hub_degree, 0, INT32_MAX));
    // A table of hub counts for each call of a step, made once.
    std::vector<hub_counts> hubs;
    if (hub_degree > 0 && most > 1) {
        const int bits = std::clamp(settings.hub_table_bits, 1, 20);
        hubs.reserve(static_cast<size_t>(most));
        for (int i = 0; i < most; ++i) hubs.emplace_back(bits);
    }

    stage st;
    st.graph = &graph;
    st.deg.resize(static_cast<size_t>(n));
    st.queue.resize(static_cast<size_t>(n));
    st.joined.resize(static_cast<size_t>(n));
    // The input's stage writes its core numbers in place.
    peel_state s{graph.offsets.data(), graph.neighbours.data(), st.deg.data(), peel.core_number.data(),
                 st.queue.data(),      st.joined.data()};
    for_each_index(team, threads_for_work(static_cast<size_t>(n), scan_step, most), n,
                   [&](int64_t u) { st.deg[static_cast<size_t>(u)] = static_cast<int32_t>(s.list(static_cast<int32_t>(u))); });

    std::vector<int32_t> near, far, next_near, next_far;
    far_counts far_left;  // the far vertices' counts
    // The list entries of the vertices left.
    int64_t lists_left = static_cast<int64_t>(graph.neighbours.size());
    // The densest k-core met: best_k (its edges, its vertices), unless the
    // remainder's peeling meets a denser set.
    int64_t best_edges = 0, best_vertices = 1, best_k = 0;
    bool best_from_tail = false;
    int32_t level = -1;  // the last level removed
    bool whole = true;   // every vertex of the stage is to be scanned (not listed)
    for (;;) {
        // A safe point between the threads' steps, as between the steps below.
        step_poll_point();
        // 1.
        near.insert(near.end(), s.joined, s.joined + s.joined_count);
        s.joined_count = 0;
        s.tail = 0;
        scan_result found;
        bool rebound = whole;
        const auto scan_list = [&](const int32_t* from, int64_t size, bool all) {
            // A few pieces a thread, so that a thread that loses its core
            // amid a scan holds up little of it.
            const int pieces = threads_for_work(static_cast<size_t>(size), scan_step, pieces_per_thread * most);
            ++(std::min(pieces, most) > 1 ? out.parallel_steps : out.serial_steps);
            found = scan(s, from, size, level, all, floor, next_near, next_far, team, pieces);
            near.swap(next_near);
            if (all) far.swap(next_far);
            // The lists swapped out keep the room of the longer lists before;
            // give it back once it is far more than what is left needs.
            for (std::vector<int32_t>* v : {&next_near, &next_far})
                if (v->capacity() > 2 * (near.size() + far.size()) + 4096) std::vector<int32_t>().swap(*v);
        };
        if (whole) {
            scan_list(nullptr, vertex_count(*st.graph), true);
            whole = false;
        } else {
            scan_list(near.data(), static_cast<int64_t>(near.size()), false);
            if (found.left == 0) {
                if (far_left.vertices == 0) break;
                // Every vertex left is far: scan them all for a new bound.
                rebound = true;
                ++out.bounds;
                scan_list(far.data(), static_cast<int64_t>(far.size()), true);
            }
        }
        if (found.left == 0) break;
        if (rebound) {
            far_left = found.far;
        } else {
            found.left += far_left.vertices;
            found.degrees += far_left.degrees;
        }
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
            for (stage_array* v : {&st.deg, &st.queue, &st.joined}) stage_array().swap(*v);
            for (std::vector<int32_t>* v : {&near, &far, &next_near, &next_far}) std::vector<int32_t>().swap(*v);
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
        if (static_cast<double>(found.degrees) <= settings.compact_share * static_cast<double>(lists_left)) {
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
            next.original = std::move(rest.original);
            const int64_t next_n = static_cast<int64_t>(next.original.size());
            for (stage_array* v : {&next.deg, &next.core, &next.queue, &next.joined})
                v->resize(static_cast<size_t>(next_n));
            st = std::move(next);
            st.graph = &st.owned;
            const int32_t bound = s.bound;
            s = peel_state{st.graph->offsets.data(), st.graph->neighbours.data(), st.deg.data(), st.core.data(),
                           st.queue.data(),          st.joined.data()};
            s.bound = bound;
            // A vertex's list in the stage is its live neighbours, so its
            // degree; the level's queue holds those of degree `level`.
            near.clear();
            far.clear();
            far_left = far_counts{};
            for (int64_t u = 0; u < next_n; ++u) {
                const int32_t d = static_cast<int32_t>(s.list(static_cast<int32_t>(u)));
                st.deg[static_cast<size_t>(u)] = d;
                st.core[static_cast<size_t>(u)] = d == level ? level : unscheduled;
                if (d == level) {
                    s.queue[s.tail++] = static_cast<int32_t>(u);
                } else if (d <= s.bound) {
                    near.push_back(static_cast<int32_t>(u));
                } else {
                    far.push_back(static_cast<int32_t>(u));
                    ++far_left.vertices;
                    far_left.degrees += d;
                }
            }
            lists_left = static_cast<int64_t>(st.graph->neighbours.size());
            ++out.stages;
        }

        // 4.
        ++out.levels;
        int64_t begin = 0;
        int64_t arcs = found.scheduled_arcs;
        const int64_t budget = most > 1 ? static_cast<int64_t>(2 * step) : 0;
        removal_counts taken;
        while (begin < s.tail) {
            step_poll_point();
            const int64_t end = s.tail;
            const int wanted = threads_for_work(static_cast<size_t>(arcs), step, most);
            ++(wanted > 1 ? out.parallel_steps : out.serial_steps);
            if (wanted > 1) {
                arcs = remove_on_threads(s, begin, end, level, team, wanted, own_stack, hubs.empty() ? nullptr : &hubs,
                                         std::max(hub_degree, level), taken);
                out.handed_to_queue += s.tail - end;
                begin = end;
            } else {
                begin = remove_on_one_thread(s, begin, level, budget, arcs, taken);
            }
        }
        far_left.vertices -= taken.far.vertices;
        far_left.degrees -= taken.far.degrees;
        lists_left -= taken.lists;
        out.hub_decrements += taken.hub_decrements;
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
