// The parts of a bin32 file read by every rank, and the whole input read
// by rank 0 and sent out (rank_reading.h).
#include "rank_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "format_readers.h"
#include "memory_check.h"
#include "parallel_failure.h"
#include "reader.h"
#include "rank_failure.h"
#include "text_parts.h"

namespace {

constexpr uint64_t chunk_records = uint64_t{1} << 17;  // 1 MiB, as densest reads bin32
// Records sent a batch at a time, so that what is in flight stays small
// beside the lists: 4 MiB of records, 8 MiB of entries.
constexpr uint64_t batch_records = uint64_t{1} << 19;
constexpr uint64_t batch_entries = 2 * batch_records;

bool reads_standard_input(const std::string& path) { return path.empty() || path == "-"; }

class open_file {
public:
    explicit open_file(int fd) : fd_(fd) {}
    ~open_file() {
        if (fd_ >= 0 && fd_ != STDIN_FILENO) ::close(fd_);
    }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int open_input(const rank_reading& reading) {
    if (reads_standard_input(reading.path)) return STDIN_FILENO;
    const int fd = ::open(reading.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + reading.path + ": " + std::strerror(errno));
    return fd;
}

// Reads `records` records from record `first` on.
void read_records(int fd, const std::string& name, uint32_t* to, uint64_t first, uint64_t records) {
    read_input_bytes(fd, name, reinterpret_cast<char*>(to), 8 * first, 8 * records);
}

struct record_range {
    uint64_t first = 0;
    uint64_t count = 0;
};

// Where a rank's records come from: a bin32 file, read a piece at a time,
// or records held, as a text read in parts leaves them.
struct record_source {
    int fd = -1;
    const std::string* name = nullptr;
    const uint32_t* held = nullptr;  // pairs, when not read from fd
    void read(uint32_t* to, uint64_t first, uint64_t count) const {
        if (held != nullptr) std::copy(held + 2 * first, held + 2 * (first + count), to);
        else read_records(fd, *name, to, first, count);
    }
};

record_range range_of(const rank_context& context, uint64_t records) {
    const uint64_t r = static_cast<uint64_t>(context.rank);
    const uint64_t ranks = static_cast<uint64_t>(context.ranks);
    const uint64_t first = records / ranks * r + records % ranks * r / ranks;
    const uint64_t last = records / ranks * (r + 1) + records % ranks * (r + 1) / ranks;
    return {first, last - first};
}

uint64_t chunks_of(record_range range) { return (range.count + chunk_records - 1) / chunk_records; }

// body(k, records, count, first) for every chunk k of the range, on the
// threads, each reading into a buffer of its own.
template <class Body>
void for_each_chunk(const record_source& source, record_range range, int threads, Body&& body) {
    const uint64_t chunks = chunks_of(range);
    parallel_failure failure;
#pragma omp parallel num_threads(threads)
    {
        std::vector<uint32_t> scratch(2 * chunk_records);
#pragma omp for schedule(dynamic, 1)
        for (uint64_t k = 0; k < chunks; ++k) {
            failure.run([&] {
                const uint64_t first = range.first + k * chunk_records;
                const uint64_t count = std::min(chunk_records, range.first + range.count - first);
                source.read(scratch.data(), first, count);
                body(k, scratch.data(), count, first);
            });
        }
    }
    failure.rethrow();
}

// Pass 1: the largest id of the range and its first id too large.
bin32_scan scan_range(const record_source& source, record_range range, int threads) {
    std::vector<bin32_scan> found(chunks_of(range));
    for_each_chunk(source, range, threads, [&](uint64_t k, const uint32_t* records, uint64_t count, uint64_t first) {
        found[k] = scan_bin32_records(reinterpret_cast<const int32_t*>(records), count, static_cast<int64_t>(first));
    });
    bin32_scan result;
    for (const bin32_scan& chunk : found) {
        if (chunk.bad_record >= 0) return chunk;
        result.largest = std::max(result.largest, chunk.largest);
    }
    return result;
}

// Pass 2: every vertex's entries (both ends of every record but self-loops)
// over the whole graph, each rank receiving its own vertices' counts in
// `sizes`; returns the self-loops of this rank's range.
int64_t count_entries(const rank_context& context, const record_source& source, record_range range, int64_t n,
                      std::vector<uint32_t>& sizes) {
    const int64_t most = owned_most(n, context.ranks);
    // Laid out rank by rank: vertex v at (v % R) * most + v / R.
    const uint64_t slots = static_cast<uint64_t>(most) * static_cast<uint64_t>(context.ranks);
    check_memory(4 * slots, "the list sizes of " + std::to_string(n) + " vertices");
    std::vector<uint32_t> counts(slots, 0);
    const uint32_t ranks = static_cast<uint32_t>(context.ranks);
    const uint64_t stride = static_cast<uint64_t>(most);
    std::vector<int64_t> loops(chunks_of(range), 0);
    for_each_chunk(source, range, context.threads, [&](uint64_t k, const uint32_t* records, uint64_t count, uint64_t) {
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t u = records[2 * i];
            const uint32_t v = records[2 * i + 1];
            if (u == v) {
                ++loops[k];
                continue;
            }
            __atomic_fetch_add(&counts[(u % ranks) * stride + u / ranks], 1u, __ATOMIC_RELAXED);
            __atomic_fetch_add(&counts[(v % ranks) * stride + v / ranks], 1u, __ATOMIC_RELAXED);
        }
    });
    sizes.assign(static_cast<size_t>(most), 0);
    MPI_Reduce_scatter_block(counts.data(), sizes.data(), static_cast<int>(most), MPI_UINT32_T, MPI_SUM, context.comm);
    int64_t self_loops = 0;
    for (const int64_t chunk : loops) self_loops += chunk;
    return self_loops;
}

// Pass 3: every record to the owners of its ends, a batch at a time; every
// rank takes part in as many batches as the rank with the most records.
// A batch's entries are counted for each rank and then written straight
// into their places in the buffer sent, on one thread: spread over the
// rank's threads (slices counted and written by a team, three barriers a
// batch) the pass took 6.1 s against 3.7 s on one thread on a shared
// machine (R-MAT 2^25 records, 4 ranks x 3 threads, load 95 on 15 cores).
uint64_t send_records(const rank_context& context, const record_source& source, record_range range,
                      rank_graph& graph) {
    uint64_t batches = (range.count + batch_records - 1) / batch_records;
    MPI_Allreduce(MPI_IN_PLACE, &batches, 1, MPI_UINT64_T, MPI_MAX, context.comm);
    const size_t ranks = static_cast<size_t>(context.ranks);
    std::vector<uint32_t> records(2 * batch_records);
    std::vector<size_t> next(ranks);  // words for each rank, then where its next entry goes
    std::vector<uint32_t> in;
    exchange_buffers buffers;
    buffers.sending.resize(4 * batch_records);
    buffers.send_counts.assign(ranks, 0);
    uint32_t* sending = buffers.sending.data();
    uint64_t sent = 0;
    for (uint64_t b = 0; b < batches; ++b) {
        const uint64_t first = range.first + std::min(range.count, b * batch_records);
        const uint64_t count = std::min(batch_records, range.first + range.count - first);
        if (count > 0) source.read(records.data(), first, count);
        std::fill(next.begin(), next.end(), 0);
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t u = records[2 * i];
            const uint32_t v = records[2 * i + 1];
            if (u == v) continue;
            next[static_cast<size_t>(owner_of(u, context.ranks))] += 2;
            next[static_cast<size_t>(owner_of(v, context.ranks))] += 2;
        }
        size_t at = 0;
        for (size_t d = 0; d < ranks; ++d) {
            buffers.send_counts[d] = static_cast<int>(next[d]);
            next[d] = at;
            at += static_cast<size_t>(buffers.send_counts[d]);
        }
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t u = records[2 * i];
            const uint32_t v = records[2 * i + 1];
            if (u == v) continue;
            size_t& to_u = next[static_cast<size_t>(owner_of(u, context.ranks))];
            sending[to_u] = local_of(u, context.ranks);
            sending[to_u + 1] = v;
            to_u += 2;
            size_t& to_v = next[static_cast<size_t>(owner_of(v, context.ranks))];
            sending[to_v] = local_of(v, context.ranks);
            sending[to_v + 1] = u;
            to_v += 2;
        }
        sent += exchange_sending(context, in, buffers);
        place_entries(graph, in.data(), in.size() / 2);
    }
    return sent;
}

// The edge count over the ranks, and densest's limit on it.
void finish_parts(const rank_context& context, rank_input& input, int64_t dropped_entries) {
    int64_t counts[2] = {static_cast<int64_t>(input.graph.neighbours.size()), dropped_entries};
    MPI_Allreduce(MPI_IN_PLACE, counts, 2, MPI_INT64_T, MPI_SUM, context.comm);
    input.graph.m = counts[0] / 2;
    input.described.counts.repeated_pairs = counts[1] / 2;
}

enum class part_outcome { read, read_whole };

// The records of every rank's range to the owners of their ends, the
// graph's n vertices known: lists laid out from the counted entries, filled,
// sorted; the self-loops and repeats counted as densest counts them.
std::optional<int> spread_records(const rank_context& context, const rank_reading& reading,
                                  const record_source& source, record_range range, rank_input& input) {
    rank_graph& graph = input.graph;
    std::vector<uint32_t> sizes;
    int64_t self_loops = 0;
    if (std::optional<int> status = agree_on_problems(context, attempt_on_input(reading.name, [&] {
            self_loops = count_entries(context, source, range, graph.n, sizes);
            lay_out_lists(graph, sizes.data(), owned_count(graph.n, context.rank, context.ranks));
            std::vector<uint32_t>().swap(sizes);
        })))
        return status;
    // No rank leaves the batches early: a read that fails ends the job.
    try {
        input.bytes_sent = send_records(context, source, range, graph);
    } catch (const std::exception& error) {
        print_problem(reading.name + ": " + error.what());
        MPI_Abort(context.comm, 1);
    }
    const int64_t dropped = finish_lists(graph, context.threads);
    MPI_Allreduce(MPI_IN_PLACE, &self_loops, 1, MPI_INT64_T, MPI_SUM, context.comm);
    finish_parts(context, input, dropped);
    loaded_graph& described = input.described;
    described.counts.self_loops = self_loops;
    described.n = graph.n;
    described.m = graph.m;
    return agree_on_problems(context, attempt_on_input(reading.name, [&] {
        if (graph.m > max_edge_count)
            throw std::runtime_error("the graph has " + std::to_string(graph.m) + " edges; at most " +
                                     std::to_string(max_edge_count) + " are supported");
    }));
}

std::optional<int> read_bin32_parts(const rank_context& context, const rank_reading& reading, rank_input& input,
                                    part_outcome& outcome) {
    outcome = part_outcome::read;
    int fd = -1;
    std::optional<int> status = agree_on_problems(context, attempt([&] { fd = open_input(reading); }));
    open_file file(fd);
    if (status) return status;
    struct stat info {};
    if (reads_standard_input(reading.path) || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        outcome = part_outcome::read_whole;
        return std::nullopt;
    }
    const uint64_t bytes = static_cast<uint64_t>(info.st_size);
    if ((status = agree_on_problems(context, attempt_on_input(reading.name, [&] {
             if (bytes % 8 != 0) fail_bin32_size(bytes);
         }))))
        return status;
    const uint64_t records = bytes / 8;
    const record_range range = range_of(context, records);
    record_source source;
    source.fd = fd;
    source.name = &reading.name;
    bin32_scan scanned;
    if ((status = agree_on_problems(context, attempt_on_input(reading.name, [&] {
             scanned = scan_range(source, range, context.threads);
             if (scanned.bad_record >= 0) fail_bin32_id(scanned);
         }))))
        return status;
    uint32_t largest = scanned.largest;
    MPI_Allreduce(MPI_IN_PLACE, &largest, 1, MPI_UINT32_T, MPI_MAX, context.comm);
    if (!bin32_ids_are_dense(largest, records)) {
        outcome = part_outcome::read_whole;
        return std::nullopt;
    }
    input.graph.n = static_cast<int64_t>(largest) + 1;
    input.described.format = input_format::bin32;
    input.described.counts.records = static_cast<int64_t>(records);
    return spread_records(context, reading, source, range, input);
}

// A regular text file read in parts (text_parts.h), its records then spread.
std::optional<int> read_text_in_parts(const rank_context& context, const rank_reading& reading, rank_input& input,
                                      part_outcome& outcome) {
    int fd = -1;
    if (std::optional<int> status = agree_on_problems(context, attempt([&] { fd = open_input(reading); })))
        return status;
    open_file file(fd);
    text_part_records parts;
    bool whole = false;
    if (std::optional<int> status = read_text_parts(context, fd, reading, parts, input.described, whole)) return status;
    if (whole) {
        outcome = part_outcome::read_whole;
        return std::nullopt;
    }
    outcome = part_outcome::read;
    input.graph.n = parts.n;
    input.values = std::move(parts.values);
    record_source source;
    source.held = parts.pairs.data();
    return spread_records(context, reading, source, record_range{0, parts.pairs.size() / 2}, input);
}

// Rank 0 reads the input with densest's reader and sends every rank its
// vertices' lists, a batch at a time.
std::optional<int> read_whole(const rank_context& context, const rank_reading& reading, rank_input& input) {
    input.read_by_first_rank = true;
    loaded_graph& whole = input.described;
    std::optional<rank_problem> problem;
    if (context.rank == 0) {
        problem = attempt([&] {
            open_file file(open_input(reading));
            try {
                whole = load_graph(file.fd(), reading.options);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& error) {
                throw std::runtime_error(reading.name + ": " + error.what());
            }
        });
    }
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    // One rank proves the whole graph itself, as densest does.
    if (context.ranks == 1) return std::nullopt;
    int64_t counts[2] = {whole.n, whole.m};
    MPI_Bcast(counts, 2, MPI_INT64_T, 0, context.comm);
    rank_graph& graph = input.graph;
    graph.n = counts[0];
    graph.m = counts[1];
    const int64_t most = owned_most(graph.n, context.ranks);
    problem = attempt([&] {
        std::vector<uint32_t> laid_out;
        if (context.rank == 0) {
            check_memory(4 * static_cast<uint64_t>(most) * static_cast<uint64_t>(context.ranks), "the list sizes");
            laid_out.assign(static_cast<size_t>(most) * static_cast<size_t>(context.ranks), 0);
            for (int64_t u = 0; u < graph.n; ++u)
                laid_out[static_cast<size_t>((u % context.ranks) * most + u / context.ranks)] =
                    static_cast<uint32_t>(degree(whole.graph, u));
        }
        std::vector<uint32_t> sizes(static_cast<size_t>(most), 0);
        MPI_Scatter(laid_out.data(), static_cast<int>(most), MPI_UINT32_T, sizes.data(), static_cast<int>(most),
                    MPI_UINT32_T, 0, context.comm);
        lay_out_lists(graph, sizes.data(), owned_count(graph.n, context.rank, context.ranks));
    });
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    const uint64_t entries = 2 * static_cast<uint64_t>(graph.m);
    const uint64_t batches = (entries + batch_entries - 1) / batch_entries;
    std::vector<std::vector<uint32_t>> out(static_cast<size_t>(context.ranks));
    std::vector<uint32_t> in;
    exchange_buffers buffers;
    int64_t u = 0;
    uint64_t at = 0;  // the next entry to send, of u's list
    for (uint64_t b = 0; b < batches; ++b) {
        if (context.rank == 0) {
            for (uint64_t taken = 0; taken < batch_entries && at < entries; ++taken, ++at) {
                while (static_cast<uint64_t>(whole.graph.offsets[static_cast<size_t>(u) + 1]) == at) ++u;
                std::vector<uint32_t>& to = out[static_cast<size_t>(u % context.ranks)];
                to.push_back(local_of(static_cast<uint32_t>(u), context.ranks));
                to.push_back(static_cast<uint32_t>(whole.graph.neighbours[at]));
            }
        }
        input.bytes_sent += exchange(context, out, in, buffers);
        place_entries(graph, in.data(), in.size() / 2);
    }
    finish_lists(graph, context.threads);
    // What names the vertices stays; the lists are the ranks' now.
    std::vector<int64_t>().swap(whole.graph.offsets);
    std::vector<int32_t>().swap(whole.graph.neighbours);
    return std::nullopt;
}

}  // namespace

std::optional<int> read_ranks(const rank_context& context, const rank_reading& reading, rank_input& input) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<int> status;
    part_outcome outcome = part_outcome::read_whole;
    if (context.ranks > 1 && !reads_standard_input(reading.path)) {
        if (reading.options.format == input_format::bin32) status = read_bin32_parts(context, reading, input, outcome);
        else if (reading.options.format != input_format::bin32w) status = read_text_in_parts(context, reading, input, outcome);
    }
    if (!status && outcome == part_outcome::read_whole) {
        input = rank_input{};
        status = read_whole(context, reading, input);
    }
    input.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
}

std::string vertex_text_of(const rank_input& input, uint32_t v) {
    if (!input.read_by_first_rank) return std::to_string(input.values.value_of(v));
    return vertex_text(input.described, static_cast<int64_t>(v));
}
