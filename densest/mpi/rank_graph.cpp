// Laying out and filling a rank's lists, and the exchange the ranks send
// entries and decrements with.
#include "rank_graph.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "memory_check.h"
#include "parallel_failure.h"

// Builds a rank's adjacency lists in one flat array and moves 32-bit words between ranks. The
// lists go through three steps in a fixed order: laid out from upper-bound sizes, filled by
// place_entries in as many batches as arrive, then sorted and compacted by finish_lists. Until the
// filling ends the offsets serve as write cursors, so the lists can't be read before then. Both
// exchange functions are collective: exchange packs per-rank vectors into one buffer and hands
// over to exchange_sending, which swaps counts before data.
void lay_out_lists(rank_graph& graph, const uint32_t* sizes, int64_t owned) {
    check_memory(8 * static_cast<uint64_t>(owned + 1), "the list offsets of " + std::to_string(owned) + " vertices");
    graph.offsets.assign(static_cast<size_t>(owned) + 1, 0);
    uint64_t entries = 0;
    for (int64_t u = 0; u < owned; ++u) {
        // Sizes 2, 3, 1 give offsets 0, 0, 2, 5 here; filling moves each cursor to its list's end,
        // leaving 0, 2, 5, 6.
        graph.offsets[static_cast<size_t>(u) + 1] = static_cast<int64_t>(entries);
        entries += sizes[u];
    }
    check_memory(4 * entries, "the " + std::to_string(entries) + " list entries of this rank");
    graph.neighbours.assign(entries, 0);
}

void place_entries(rank_graph& graph, const uint32_t* pairs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = pairs[2 * i];
        graph.neighbours[static_cast<size_t>(graph.offsets[static_cast<size_t>(u) + 1]++)] = pairs[2 * i + 1];
    }
}

// Threads sort and deduplicate each list inside its own slice, recording the kept length; one
// serial pass then closes the gaps, since each new start depends on all lengths before it.
int64_t finish_lists(rank_graph& graph, int threads) {
    const int64_t owned = graph.owned();
    std::vector<int64_t> kept(static_cast<size_t>(owned), 0);
    parallel_failure failure;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 4096)
    for (int64_t u = 0; u < owned; ++u) {
        failure.run([&] {
            uint32_t* begin = graph.neighbours.data() + graph.offsets[static_cast<size_t>(u)];
            uint32_t* end = graph.neighbours.data() + graph.offsets[static_cast<size_t>(u) + 1];
            std::sort(begin, end);
            kept[static_cast<size_t>(u)] = std::unique(begin, end) - begin;
        });
    }
    failure.rethrow();
    // Moved down in order: each list's new start is at most its old one.
    int64_t to = 0;
    for (int64_t u = 0; u < owned; ++u) {
        // Still the old start: the loop has so far rewritten only offsets of earlier vertices.
        // Lists {3, 3} and {5} with offsets 0, 2, 3 become 3, 5 with offsets 0, 1, 2, and 1 is
        // dropped.
        const int64_t from = graph.offsets[static_cast<size_t>(u)];
        const int64_t length = kept[static_cast<size_t>(u)];
        std::copy(graph.neighbours.begin() + from, graph.neighbours.begin() + from + length, graph.neighbours.begin() + to);
        graph.offsets[static_cast<size_t>(u)] = to;
        to += length;
    }
    const int64_t dropped = static_cast<int64_t>(graph.neighbours.size()) - to;
    graph.offsets[static_cast<size_t>(owned)] = to;
    graph.neighbours.resize(static_cast<size_t>(to));
    return dropped;
}

uint64_t exchange(const rank_context& context, std::vector<std::vector<uint32_t>>& out, std::vector<uint32_t>& in,
                  exchange_buffers& buffers) {
    const size_t ranks = static_cast<size_t>(context.ranks);
    buffers.send_counts.assign(ranks, 0);
    size_t total = 0;
    for (size_t d = 0; d < ranks; ++d) total += out[d].size();
    // MPI counts are ints: the callers keep each exchange below 2^31 entries.
    if (total > static_cast<size_t>(INT32_MAX)) throw std::logic_error("an exchange of more than 2^31 entries");
    buffers.sending.resize(total);
    size_t at = 0;
    for (size_t d = 0; d < ranks; ++d) {
        buffers.send_counts[d] = static_cast<int>(out[d].size());
        std::copy(out[d].begin(), out[d].end(), buffers.sending.begin() + static_cast<std::ptrdiff_t>(at));
        at += out[d].size();
        // Clearing keeps the capacity, so the next round's pushes can reuse it.
        out[d].clear();
    }
    return exchange_sending(context, in, buffers);
}

uint64_t exchange_sending(const rank_context& context, std::vector<uint32_t>& in, exchange_buffers& buffers) {
    const size_t ranks = static_cast<size_t>(context.ranks);
    const size_t words = buffers.signal.size();
    const size_t block = 1 + words;  // a count, then the signal
    buffers.send_starts.assign(ranks, 0);
    buffers.receive_counts.assign(ranks, 0);
    buffers.receive_starts.assign(ranks, 0);
    buffers.header_out.resize(ranks * block);
    buffers.header_in.resize(ranks * block);
    buffers.signals.resize(ranks * words);
    size_t total = 0;
    for (size_t d = 0; d < ranks; ++d) {
        buffers.send_starts[d] = static_cast<int>(total);
        total += static_cast<size_t>(buffers.send_counts[d]);
        // With two signal words a block is 3 ints: rank 1's count sits at 3 and its signal at 4
        // and 5.
        buffers.header_out[d * block] = buffers.send_counts[d];
        std::copy(buffers.signal.begin(), buffers.signal.end(), buffers.header_out.begin() + static_cast<std::ptrdiff_t>(d * block + 1));
    }
    if (total > static_cast<size_t>(INT32_MAX)) throw std::logic_error("an exchange of more than 2^31 entries");
    // The headers must go first, because a rank can't size `in` or place the arriving data until
    // it knows every sender's count.
    MPI_Alltoall(buffers.header_out.data(), static_cast<int>(block), MPI_INT, buffers.header_in.data(),
                 static_cast<int>(block), MPI_INT, context.comm);
    size_t received = 0;
    for (size_t d = 0; d < ranks; ++d) {
        buffers.receive_counts[d] = buffers.header_in[d * block];
        std::copy(buffers.header_in.begin() + static_cast<std::ptrdiff_t>(d * block + 1),
                  buffers.header_in.begin() + static_cast<std::ptrdiff_t>((d + 1) * block),
                  buffers.signals.begin() + static_cast<std::ptrdiff_t>(d * words));
        // Running sums put the senders' data back to back, in rank order.
        buffers.receive_starts[d] = static_cast<int>(received);
        received += static_cast<size_t>(buffers.receive_counts[d]);
    }
    if (received > static_cast<size_t>(INT32_MAX)) throw std::logic_error("an exchange of more than 2^31 entries");
    in.resize(received);
    MPI_Alltoallv(buffers.sending.data(), buffers.send_counts.data(), buffers.send_starts.data(), MPI_UINT32_T,
                  in.data(), buffers.receive_counts.data(), buffers.receive_starts.data(), MPI_UINT32_T, context.comm);
    // Bytes of list data only, including what this rank sends itself; the headers aren't counted.
    return 4 * static_cast<uint64_t>(total);
}
