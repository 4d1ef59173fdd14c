// Reading a regular text file in parts, one byte range a rank (text_parts.h).
#include "text_parts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

#include "format_readers.h"
#include "memory_check.h"
#include "native_messages.h"
#include "parallel_failure.h"
#include "rank_failure.h"
#include "rank_reading.h"
#include "reader.h"
#include "text_fields.h"

void read_input_bytes(int fd, const std::string& name, char* to, uint64_t at, uint64_t bytes) {
    while (bytes > 0) {
        const ssize_t got = ::pread(fd, to, bytes, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            throw std::runtime_error("cannot read " + name + ": " +
                                     (got < 0 ? std::strerror(errno) : "it became shorter"));
        to += got;
        at += static_cast<uint64_t>(got);
        bytes -= static_cast<uint64_t>(got);
    }
}

void id_values::take_bits(std::vector<uint64_t> bits) {
    bits_ = std::move(bits);
    before_.assign(bits_.size() + 1, 0);
    for (size_t w = 0; w < bits_.size(); ++w)
        before_[w + 1] = before_[w] + static_cast<uint64_t>(__builtin_popcountll(bits_[w]));
}

uint64_t id_values::value_of(uint32_t v) const {
    if (bits_.empty()) return v;
    // The word holding the (v + 1)-th id present, then that bit of it.
    const size_t w =
        static_cast<size_t>(std::upper_bound(before_.begin(), before_.end(), uint64_t{v}) - before_.begin()) - 1;
    uint64_t word = bits_[w];
    for (uint64_t skip = v - before_[w]; skip > 0; --skip) word &= word - 1;
    return 64 * static_cast<uint64_t>(w) + static_cast<uint64_t>(__builtin_ctzll(word));
}

namespace {

constexpr size_t padding = 16;  // readable bytes after a batch, for the block reading
constexpr size_t head_bytes = size_t{1} << 20;

// The first line start at or after `pos`: the byte after a line break, or
// the end of the file.
uint64_t next_line_start(int fd, const std::string& name, uint64_t pos, uint64_t size) {
    if (pos == 0 || pos >= size) return std::min(pos, size);
    std::vector<char> window(size_t{1} << 16);
    for (uint64_t at = pos - 1; at < size;) {
        const uint64_t bytes = std::min<uint64_t>(window.size(), size - at);
        read_input_bytes(fd, name, window.data(), at, bytes);
        for (uint64_t i = 0; i < bytes; ++i) {
            if (window[i] == '\n') return at + i + 1;
            if (window[i] != '\r') continue;
            if (at + i + 1 == size) return size;
            char next = 0;
            if (i + 1 < bytes)
                next = window[i + 1];
            else
                read_input_bytes(fd, name, &next, at + i + 1, 1);
            return at + i + 1 + (next == '\n' ? 1 : 0);
        }
        at += bytes;
    }
    return size;
}

// What rank 0 tells every rank from the start of the file.
struct start_decision {
    int parts = 0;         // 1: read in parts
    int delimiter = 0;     // field_delimiter
    int native_shape = 0;  // follow the native shape
    int first_count = 0;   // fields of the first record line
    uint64_t first_id[2] = {0, 0};
    uint64_t header_n = 0, header_m = 0;  // the first line as "n m", under the native shape
    uint64_t head_end = 0;                // the byte after the first record line
    int64_t first_line = 0;               // its line number
    int64_t head_comments = 0;
    uint64_t text_bytes = 0;  // the file without a byte-order mark
};

// Rank 0: whether the start of the file settles how densest reads it as
// far as the parts need, and the first record line. Anything else (names,
// a header, a problem on the first lines) is left to the whole reading,
// which gives densest's account or message.
start_decision decide_start(int fd, const rank_reading& reading, uint64_t size,
                            std::vector<std::string>& first_fields) {
    start_decision decision;
    const read_options& options = reading.options;
    if (options.format != input_format::automatic && options.format != input_format::edge_list &&
        options.format != input_format::snap)
        return decision;
    if (options.labels == label_mode::names || options.header == header_mode::yes || options.weighted ||
        !options.weight_column.empty())
        return decision;
    std::vector<char> held(static_cast<size_t>(std::min<uint64_t>(size, head_bytes)) + padding, 0);
    const uint64_t bytes = held.size() - padding;
    read_input_bytes(fd, reading.name, held.data(), 0, bytes);
    if (bytes >= 2 && static_cast<unsigned char>(held[0]) == 0x1f && static_cast<unsigned char>(held[1]) == 0x8b)
        return decision;
    std::string_view text(held.data(), bytes);
    const uint64_t mark = text.substr(0, byte_order_mark.size()) == byte_order_mark ? byte_order_mark.size() : 0;
    text.remove_prefix(mark);
    if (options.format == input_format::automatic && starts_with_banner(text)) return decision;
    const field_delimiter delimiter =
        options.delimiter != field_delimiter::automatic ? options.delimiter : choose_delimiter(text);
    bool nonblank_before = false;
    int64_t line = 1;
    std::string scratch;
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        const char* next = nullptr;
        const std::string_view content = line_at(p, end, next);
        const bool broke = broke_before(next);
        // A line that may go on past what was read is left to the whole reading.
        if (!broke && bytes < size) return decision;
        p = next;
        const int64_t number = line;
        line += broke ? 1 : 0;
        std::string_view blank_parts[2];
        const size_t blank_fields = split_at_blanks(content, blank_parts, 2);
        if (is_comment(content)) {
            ++decision.head_comments;
            nonblank_before = true;
            continue;
        }
        edge_fields fields;
        std::vector<std::string> every;
        if (split_edge_fields(content, delimiter, fields, scratch, &every) != nullptr) return decision;
        if (fields.count == 0) {
            nonblank_before = nonblank_before || blank_fields > 0;
            continue;
        }
        if (fields.count < 2 || fields.count > max_record_fields) return decision;
        for (size_t k = 0; k < 2; ++k) {
            const bool id = options.labels == label_mode::numeric
                                ? parse_unsigned(fields.field[k], decision.first_id[k]) == number_status::ok
                                : canonical_id(fields.field[k], decision.first_id[k]);
            if (!id) return decision;
        }
        // The native shape starts with the first line that is not blank: "n m".
        if (options.format == input_format::automatic && options.header == header_mode::automatic && !nonblank_before &&
            blank_fields == 2 && parse_unsigned(blank_parts[0], decision.header_n) == number_status::ok &&
            parse_unsigned(blank_parts[1], decision.header_m) == number_status::ok)
            decision.native_shape = 1;
        decision.parts = 1;
        decision.delimiter = static_cast<int>(delimiter);
        decision.first_count = static_cast<int>(fields.count);
        decision.head_end = mark + static_cast<uint64_t>(p - text.data());
        decision.first_line = number;
        decision.text_bytes = size - mark;
        first_fields = std::move(every);
        return decision;
    }
    return decision;
}

// What a rank's part holds, for the decisions every rank makes alike.
struct part_summary {
    int64_t lines = 0, breaks = 0, comments = 0, extra = 0;
    int64_t records = 0;
    int64_t error_index = -1;
    int64_t named = 0;
    uint64_t largest = 0;  // of the ids of its records
    int64_t shape_broken = 0, shape_one_field = 0, shape_edge_lines = 0;
    uint64_t shape_largest = 0;
    int64_t shape_tail_start = 0, shape_tail_bad = -1, shape_tail_problem = 0;
};

edge_part_shape shape_of(const part_summary& s) {
    return {s.shape_broken != 0,
            s.shape_one_field != 0,
            s.shape_edge_lines,
            s.shape_largest,
            s.shape_tail_start,
            s.shape_tail_bad,
            static_cast<int>(s.shape_tail_problem)};
}

// The lines of [lo, hi) a batch at a time, each parsed into `part`.
void read_part(int fd, const std::string& name, uint64_t lo, uint64_t hi, const edge_part_rules& rules,
               edge_part& part) {
    const size_t batch = std::max<size_t>(4 * static_cast<size_t>(rules.threads) * rules.block_bytes, size_t{1} << 22);
    std::vector<char> buffer(batch + padding, 0);
    size_t held = 0;  // bytes carried over: the start of a line
    for (uint64_t at = lo; at < hi || held > 0;) {
        const uint64_t more = std::min<uint64_t>(hi - at, buffer.size() - padding - held);
        read_input_bytes(fd, name, buffer.data() + held, at, more);
        at += more;
        held += static_cast<size_t>(more);
        // Whole lines: up to the last line break, a CR at the very end
        // being the first half of a pair unless the part ends there.
        size_t cut = held;
        if (at < hi) {
            cut = 0;
            for (size_t p = held; p > 0; --p)
                if (buffer[p - 1] == '\n' || (buffer[p - 1] == '\r' && p != held)) {
                    cut = p;
                    break;
                }
            if (cut == 0) {  // a line longer than the buffer
                buffer.resize(2 * buffer.size());
                continue;
            }
        }
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(held),
                  buffer.begin() + static_cast<std::ptrdiff_t>(held + padding), 0);
        read_edge_list_part(buffer.data(), buffer.data() + cut, rules, part);
        std::memmove(buffer.data(), buffer.data() + cut, held - cut);
        held -= cut;
        if (at >= hi && held == 0) break;
    }
}

part_summary summary_of(const edge_part& part) {
    part_summary s;
    s.lines = part.lines;
    s.breaks = part.breaks;
    s.comments = part.comments;
    s.extra = part.extra;
    s.error_index = part.error_index;
    s.named = part.named ? 1 : 0;
    for (const id_column& ids : part.ids) {
        s.records += static_cast<int64_t>(ids.size() / 2);
        if (ids.wide())
            for (size_t i = 0; i < ids.size(); ++i) s.largest = std::max(s.largest, ids[i]);
        else if (ids.size() > 0)
            s.largest =
                std::max<uint64_t>(s.largest, *std::max_element(ids.narrow_data(), ids.narrow_data() + ids.size()));
    }
    s.shape_broken = part.shape.broken ? 1 : 0;
    s.shape_one_field = part.shape.one_field_lines ? 1 : 0;
    s.shape_edge_lines = part.shape.edge_lines;
    s.shape_largest = part.shape.largest;
    s.shape_tail_start = part.shape.tail_start;
    s.shape_tail_bad = part.shape.tail_bad;
    s.shape_tail_problem = part.shape.tail_problem;
    return s;
}

}  // namespace

std::optional<int> read_text_parts(const rank_context& context, int fd, const rank_reading& reading,
                                   text_part_records& parts, loaded_graph& described, bool& whole) {
    whole = true;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    const uint64_t size = regular ? static_cast<uint64_t>(info.st_size) : 0;
    start_decision decision;
    std::vector<std::string> first_fields;
    std::optional<rank_problem> problem;
    if (context.rank == 0 && regular)
        problem = attempt_on_input(reading.name, [&] { decision = decide_start(fd, reading, size, first_fields); });
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    MPI_Bcast(&decision, sizeof decision, MPI_BYTE, 0, context.comm);
    if (decision.parts == 0) return std::nullopt;

    // 1. Every rank's lines, from the first line start in its share of the
    // bytes after the first record line.
    const uint64_t span = size - decision.head_end;
    const uint64_t r = static_cast<uint64_t>(context.rank);
    const uint64_t ranks = static_cast<uint64_t>(context.ranks);
    edge_part part;
    edge_part_rules rules;
    rules.labels = reading.options.labels;
    rules.delimiter = static_cast<field_delimiter>(decision.delimiter);
    rules.native_shape = decision.native_shape != 0;
    rules.threads = std::max(1, context.threads);
    problem = attempt_on_input(reading.name, [&] {
        const uint64_t lo =
            next_line_start(fd, reading.name, decision.head_end + span / ranks * r + span % ranks * r / ranks, size);
        const uint64_t hi =
            context.rank + 1 == context.ranks
                ? size
                : next_line_start(fd, reading.name,
                                  decision.head_end + span / ranks * (r + 1) + span % ranks * (r + 1) / ranks, size);
        read_part(fd, reading.name, lo, hi, rules, part);
    });
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;

    // 2. The parts' summaries, for decisions every rank makes alike.
    const part_summary mine = summary_of(part);
    std::vector<part_summary> all(static_cast<size_t>(context.ranks));
    MPI_Allgather(&mine, sizeof mine, MPI_BYTE, all.data(), sizeof mine, MPI_BYTE, context.comm);
    std::vector<int64_t> first_line_of(all.size());  // the line number each part starts at
    edge_part_shape shape;
    int64_t lines = 0;
    int64_t records = 0, comments = decision.head_comments, extra = 0;
    bool named = false;
    uint64_t largest = 0;
    for (size_t k = 0; k < all.size(); ++k) {
        first_line_of[k] = decision.first_line + 1 + lines;
        shape = follow_native_shape(shape, lines, shape_of(all[k]));
        lines += all[k].breaks;
        records += all[k].records;
        comments += all[k].comments;
        extra += all[k].extra;
        named = named || all[k].named != 0;
        largest = std::max(largest, all[k].largest);
    }
    int64_t total_lines = 0;
    for (const part_summary& s : all) total_lines += s.lines;
    const int64_t header_line = decision.first_line;
    const bool native = decision.native_shape != 0 && !shape.broken &&
                        shape.edge_lines == static_cast<int64_t>(decision.header_m) &&
                        (shape.edge_lines == 0 || shape.largest < decision.header_n);
    if (native) {
        // densest's checks of a native file, in its order, on every rank alike.
        const int64_t n = static_cast<int64_t>(decision.header_n);
        problem = attempt_on_input(reading.name, [&] {
            native_rules::check_count(false, decision.header_n, header_line, "the vertex count n", max_vertex_count);
            native_rules::check_count(false, decision.header_m, header_line, "the edge count m", max_edge_count);
            native_rules::check_described_vertices(n, decision.text_bytes, header_line);
            const int64_t tail_start = header_line + 1 + shape.tail_start;
            const int64_t tail_lines = total_lines - shape.tail_start;
            const int64_t too_many = tail_lines > n ? tail_start + n : -1;
            const int64_t tail_bad = shape.tail_bad < 0 ? -1 : header_line + 1 + shape.tail_bad;
            if (tail_bad >= 0 && (too_many < 0 || tail_bad < too_many))
                native_rules::fail_reference(shape.tail_problem, tail_bad);
            if (too_many >= 0) fail_too_many_references(n, too_many);
            if (n == 0) throw std::runtime_error("the input holds no vertices");
        });
        if (context.rank != 0) problem.reset();  // the same on every rank: printed once
        if (std::optional<int> status = agree_on_problems(context, problem)) return status;
        problem = attempt([&] {
            size_t pairs = 0;
            for (size_t k = 0; k < part.ids.size(); ++k) pairs += static_cast<size_t>(part.edge_lines[k]);
            check_memory(8 * pairs, "the records of this rank");
            parts.pairs.reserve(2 * pairs);
            for (size_t k = 0; k < part.ids.size(); ++k) {
                const id_column& ids = part.ids[k];
                for (size_t i = 0; i < 2 * static_cast<size_t>(part.edge_lines[k]); ++i)
                    parts.pairs.push_back(static_cast<uint32_t>(ids[i]));
                part.ids[k].release();
            }
        });
        if (std::optional<int> status = agree_on_problems(context, problem)) return status;
        parts.n = n;
        described.format = input_format::native;
        described.counts.records = static_cast<int64_t>(decision.header_m);
        whole = false;
        return std::nullopt;
    }

    // 3. An edge list: its first problem, in the order of the file, is
    // densest's message. The lowest rank that has one prints it.
    problem.reset();
    if (mine.error_index >= 0)
        problem = attempt_on_input(reading.name, [&] {
            fail_at(first_line_of[static_cast<size_t>(context.rank)] + mine.error_index, part.problem);
        });
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    // Names, and ids too sparse for bits over them, are read whole.
    const uint64_t bit_bytes = largest / 8 + 8;
    if (named || bit_bytes > std::max<uint64_t>(uint64_t{1} << 20, size / 16)) return std::nullopt;

    // 4. The ids present, as bits OR-ed over the ranks; the first line is
    // a count header "N M" when M records follow it and their ids fit N
    // vertices (as densest decides it), else a record.
    std::vector<uint64_t> bits;
    problem = attempt([&] {
        const uint64_t words = largest / 64 + 1 + 1;  // room for the first line's ids below
        check_memory(8 * words, "the set of the ids present");
        bits.assign(static_cast<size_t>(words), 0);
        parallel_failure failure;
#pragma omp parallel for num_threads(rules.threads) schedule(dynamic, 1)
        for (size_t k = 0; k < part.ids.size(); ++k)
            failure.run([&] {
                const id_column& ids = part.ids[k];
                for (size_t i = 0; i < ids.size(); ++i)
                    __atomic_fetch_or(&bits[ids[i] / 64], uint64_t{1} << (ids[i] % 64), __ATOMIC_RELAXED);
            });
        failure.rethrow();
    });
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    MPI_Allreduce(MPI_IN_PLACE, bits.data(), static_cast<int>(bits.size()), MPI_UINT64_T, MPI_BOR, context.comm);
    uint64_t distinct = 0;
    for (const uint64_t word : bits) distinct += static_cast<uint64_t>(__builtin_popcountll(word));
    uint64_t smallest = 0;
    while (distinct > 0 && (bits[smallest / 64] >> (smallest % 64) & 1) == 0) ++smallest;
    const uint64_t n_header = decision.first_id[0];
    const bool ids_fit =
        distinct == 0 || (smallest == 0 ? largest < n_header : largest <= n_header || distinct == n_header);
    const bool count_header = reading.options.format != input_format::edge_list &&
                              reading.options.header == header_mode::automatic && decision.first_count == 2 &&
                              decision.first_id[1] == static_cast<uint64_t>(records) && ids_fit;
    if (!count_header) {
        // The first line's ids join the others; one above them all is read whole.
        if (std::max(decision.first_id[0], decision.first_id[1]) / 64 >= bits.size()) return std::nullopt;
        for (const uint64_t id : decision.first_id) bits[id / 64] |= uint64_t{1} << (id % 64);
    }
    parts.values.take_bits(std::move(bits));
    const uint64_t n = parts.values.count();
    problem = attempt_on_input(reading.name, [&] {
        if (n > static_cast<uint64_t>(max_vertex_count))
            throw std::runtime_error("more than " + std::to_string(max_vertex_count) + " distinct vertex ids");
        if (n == 0) throw std::runtime_error("the input holds no vertices");
    });
    if (context.rank != 0) problem.reset();
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    problem = attempt([&] {
        const size_t own = static_cast<size_t>(mine.records) + (context.rank == 0 && !count_header ? 1 : 0);
        check_memory(8 * own, "the records of this rank");
        parts.pairs.resize(2 * own);
        std::vector<size_t> starts(part.ids.size() + 1, 0);
        for (size_t k = 0; k < part.ids.size(); ++k) starts[k + 1] = starts[k] + part.ids[k].size();
        parallel_failure failure;
#pragma omp parallel for num_threads(rules.threads) schedule(dynamic, 1)
        for (size_t k = 0; k < part.ids.size(); ++k)
            failure.run([&] {
                id_column& ids = part.ids[k];
                for (size_t i = 0; i < ids.size(); ++i) parts.pairs[starts[k] + i] = parts.values.dense_of(ids[i]);
                ids.release();
            });
        failure.rethrow();
        if (context.rank == 0 && !count_header)
            for (size_t k = 0; k < 2; ++k) parts.pairs[starts.back() + k] = parts.values.dense_of(decision.first_id[k]);
    });
    if (std::optional<int> status = agree_on_problems(context, problem)) return status;
    parts.n = static_cast<int64_t>(n);
    described.format = input_format::edge_list;
    described.delimiter = rules.delimiter;
    described.counts.comment_lines = comments;
    described.counts.count_header_skipped = count_header;
    if (count_header) described.first_line_fields = first_fields;
    described.counts.extra_field_records = extra + (!count_header && decision.first_count > 2 ? 1 : 0);
    described.counts.records = records + (count_header ? 0 : 1);
    whole = false;
    return std::nullopt;
}
