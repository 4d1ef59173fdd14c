// The part of the graph one MPI rank holds: the lists of the vertices it
// owns, vertex v being owned by rank v % R as its local vertex v / R (R
// ranks). Spreading ids round-robin keeps the ranks even on graphs whose
// large degrees sit at small ids (R-MAT, crawls numbered in visit order).
// Lists hold global ids, ascending, with no self-loops and no repeats.
#pragma once

#include <mpi.h>

#include <cstdint>
#include <vector>

struct rank_context {
    MPI_Comm comm = MPI_COMM_WORLD;
    int rank = 0;
    int ranks = 1;
    int threads = 1;  // this rank's threads
};

inline int owner_of(uint32_t v, int ranks) { return static_cast<int>(v % static_cast<uint32_t>(ranks)); }
inline uint32_t local_of(uint32_t v, int ranks) { return v / static_cast<uint32_t>(ranks); }
inline uint32_t global_of(int64_t local, const rank_context& context) {
    return static_cast<uint32_t>(local * context.ranks + context.rank);
}
// How many of the vertices 0 .. n - 1 rank `rank` owns.
inline int64_t owned_count(int64_t n, int rank, int ranks) { return n > rank ? (n - rank + ranks - 1) / ranks : 0; }
// The vertices a rank may own at most, for arrays laid out rank by rank.
inline int64_t owned_most(int64_t n, int ranks) { return (n + ranks - 1) / ranks; }

struct rank_graph {
    int64_t n = 0;  // vertices of the whole graph
    int64_t m = 0;  // edges of the whole graph
    std::vector<int64_t> offsets;      // owned vertices + 1 entries
    std::vector<uint32_t> neighbours;  // global ids
    int64_t owned() const { return offsets.empty() ? 0 : static_cast<int64_t>(offsets.size()) - 1; }
};

// Lays out lists of the sizes in `sizes` (owned vertices, with repeats).
// Until they are full, offsets[u + 1] is where u's next entry goes, so no
// array of cursors is needed beside them. Memory is checked first.
void lay_out_lists(rank_graph& graph, const uint32_t* sizes, int64_t owned);

// Puts `count` entries (local vertex, neighbour), back to back at `pairs`,
// into their lists; once every entry is in, the offsets are the lists'.
void place_entries(rank_graph& graph, const uint32_t* pairs, size_t count);

// Sorts every list on the rank's threads and drops its repeats; returns
// the entries dropped (a pair repeated k times drops k - 1 at each end).
int64_t finish_lists(rank_graph& graph, int threads);

// Sends out[d] to rank d and returns in `in` everything received, in rank
// order; `out` is cleared for reuse. Every rank calls it together.
//
// The counts of an exchange travel with `signal_words` more ints a rank
// (buffers.signal, the same to every rank), which arrive in
// buffers.signals rank by rank: a flag or a minimum the ranks need after
// each round costs no collective of its own.
struct exchange_buffers {
    explicit exchange_buffers(int signal_words = 0) : signal(static_cast<size_t>(signal_words), 0) {}
    std::vector<int> send_counts, receive_counts, send_starts, receive_starts;
    std::vector<uint32_t> sending;
    std::vector<int> signal, signals;
    std::vector<int> header_out, header_in;
};
uint64_t exchange(const rank_context& context, std::vector<std::vector<uint32_t>>& out, std::vector<uint32_t>& in,
                  exchange_buffers& buffers);
// The same with buffers.sending and buffers.send_counts filled by the
// caller, rank by rank (no `out` to copy from).
uint64_t exchange_sending(const rank_context& context, std::vector<uint32_t>& in, exchange_buffers& buffers);
