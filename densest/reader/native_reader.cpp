// --format native: the solvers' own format with the solvers' own rules,
// read in parallel.
//
// The rules (common/reader.h): white space separates tokens, a token is an
// optional sign and decimal digits and ends at the first other byte; the
// header "n m", then 2m endpoint tokens in [0, n) laid out in any way, then
// the rest of the line holding the last one is discarded and every further
// line is a reference load. The messages are the solvers' ("input line L:
// ..."). A line ends at an LF, a CR or a CRLF pair, as in the other text
// formats, so that a file with old Mac line ends keeps its reference lines
// apart and its line numbers right.
//
// In parallel:
//   1. the header is read on one thread;
//   2. each block of a batch (whole lines, so never a token cut) reads all
//      its tokens as endpoints and stops at its first bad one;
//   3. in file order, the blocks' tokens are counted: the block holding
//      endpoint 2m - 1 is read again up to it, and from there on the input
//      is reference lines, read on one thread; a bad token before endpoint
//      2m is the error, at its line (every block before it was read whole,
//      so its line count is known);
//   4. the endpoints are paired across block ends and built into the graph.
//
// Weighted (--weighted), the rest of the header line is skipped, and m
// lines "u v w" follow, each edge and its weight (weight_text.h) on a line
// of its own (blank lines among them skipped), and then the reference
// lines. The same steps: each block reads its lines as edge lines and stops
// at its first bad one; in file order the block holding the m-th edge line
// is cut after it, the reference lines are read from there on one thread,
// and a bad line before the m-th edge line is the error, at its line.
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "format_readers.h"
#include "graph_builder.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "memory_limit.h"
#include "native_messages.h"
#include "reader.h"
#include "text_fields.h"
#include "weight_text.h"

namespace native_rules {

bool in_range(bool negative, uint64_t magnitude, int64_t largest) {
    return largest >= 0 && (negative ? magnitude == 0 : magnitude <= static_cast<uint64_t>(largest));
}

void check_count(bool negative, uint64_t magnitude, int64_t line, const char* what, int64_t largest) {
    if (!in_range(negative, magnitude, largest))
        fail_input_line(line, range_message(negative, magnitude, what, largest, false));
}

void check_described_vertices(int64_t n, uint64_t bytes, int64_t line) {
    if (n <= any_input_may_declare || static_cast<uint64_t>(n) <= bytes) return;
    fail_input_line(line, "the vertex count n " + std::to_string(n) + " is more than " + std::to_string(bytes) +
                              " bytes of input can describe (at most " + std::to_string(any_input_may_declare) +
                              " vertices, or one a byte of input)");
}

int reference_problem(const char* begin, const char* end, std::string& scratch) {
    scratch.assign(begin, end);
    double value = 0.0;
    const std::optional<reference_fault> fault = reference_fault_of(scratch.c_str(), value);
    if (!fault) return 0;
    return *fault == reference_fault::not_a_number ? 1 : 2;
}

void fail_reference(int problem, int64_t line) {
    ::fail_reference(problem == 1 ? reference_fault::not_a_number : reference_fault::out_of_double_range, line);
}

void reference_lines::take(const char* begin, const char* end, int64_t line) {
    if (seen_ == n_) fail_too_many_references(n_, line);
    const int problem = reference_problem(begin, end, scratch_);
    if (problem != 0) fail_reference(problem, line);
    ++seen_;
}

}  // namespace native_rules

namespace {

inline bool is_white(char c) { return c == '\n' || is_blank(c); }

enum class scan { token, none, bad };

// Skips white space (counting line breaks: an LF, a lone CR, a CRLF pair;
// no block ends between the CR and the LF of a pair) and reads one token:
// an optional sign and digits, the magnitude saturating just above 2^63.
// At `bad`, `problem` holds the message for a token named `what`.
scan next_token(const char*& p, const char* end, int64_t& breaks, bool& negative, uint64_t& magnitude,
                const char* what, std::string& problem) {
    while (p < end && is_white(*p)) {
        breaks += *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n')) ? 1 : 0;
        ++p;
    }
    if (p == end) return scan::none;
    negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !is_digit(*p)) {
        problem = token_problem(p, end, what);
        return scan::bad;
    }
    constexpr uint64_t top = uint64_t{1} << 63;
    uint64_t value = 0;
    while (p < end && is_digit(*p)) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        value = value > (top - digit) / 10 ? top + 1 : value * 10 + digit;
        ++p;
    }
    magnitude = value;
    return scan::token;
}

struct native_block {
    std::vector<int32_t> ends;  // the tokens, as endpoints
    int64_t breaks = 0;         // line breaks before where the reading stopped
    bool failed = false;
    int64_t error_breaks = 0;  // line breaks before the bad token
    std::string problem;
};

const char* const endpoint = "an edge endpoint";

void read_block(const text_span& block, int64_t n, native_block& out) {
    const char* p = block.begin;
    bool negative = false;
    uint64_t magnitude = 0;
    for (;;) {
        const scan found = next_token(p, block.end, out.breaks, negative, magnitude, endpoint, out.problem);
        if (found == scan::none) return;
        if (found == scan::token && !native_rules::in_range(negative, magnitude, n - 1)) {
            out.problem = range_message(negative, magnitude, endpoint, n - 1, true);
        } else if (found == scan::token) {
            out.ends.push_back(static_cast<int32_t>(magnitude));
            continue;
        }
        // The line of a token is the line its first byte is on.
        out.failed = true;
        out.error_breaks = out.breaks;
        return;
    }
}

// One edge line "u v w" split into its fields: the ids to `ends`, the
// weight to `weights`; false with `problem` set when the line is refused.
bool take_weighted_line(const std::string_view* fields, size_t count, int64_t n, std::vector<int32_t>& ends,
                        weight_run& weights, std::string& problem) {
    if (count != 3) {
        problem = "expected 'u v w', an edge and its weight";
        return false;
    }
    int32_t ids[2] = {0, 0};
    for (size_t k = 0; k < 2; ++k) {
        uint64_t id = 0;
        const bool negative = !fields[k].empty() && fields[k][0] == '-';
        const number_status status = parse_unsigned(negative ? fields[k].substr(1) : fields[k], id);
        if (status == number_status::not_a_number) {
            problem = token_problem(fields[k].data(), fields[k].data() + fields[k].size(), endpoint);
            return false;
        }
        if (status == number_status::too_large) id = UINT64_MAX;
        if (!native_rules::in_range(negative, id, n - 1)) {
            problem = range_message(negative, id, endpoint, n - 1, true);
            return false;
        }
        ids[k] = static_cast<int32_t>(id);
    }
    exact_weight weight;
    const weight_status status = parse_weight(fields[2], weight);
    if (status != weight_status::ok) {
        problem = weight_problem(fields[2], status);
        return false;
    }
    // Only a whole line counts: the records before a bad line are what
    // tells whether it is an edge line at all.
    ends.push_back(ids[0]);
    ends.push_back(ids[1]);
    weights.push_back(weight);
    return true;
}

struct weighted_block {
    std::vector<int32_t> ends;  // the edge lines' ids, two a line
    weight_run weights;         // and their weights
    int64_t breaks = 0;         // line breaks before where the reading stopped
    bool failed = false;        // stopped at a bad line, `breaks` lines on
    std::string problem;
};

// Reads the edge lines of `block`, at most `most_lines` of them (blank
// lines skipped), up to its first bad one; returns where it stopped (after
// the last line read).
const char* read_weighted_block(const text_span& block, int64_t n, size_t most_lines, weighted_block& out) {
    std::string_view fields[3];
    const char* p = block.begin;
    size_t lines = 0;
    while (p < block.end && lines < most_lines) {
        const char* next = nullptr;
        const std::string_view line = line_at(p, block.end, next);
        const size_t count = split_at_blanks(line, fields, 3);
        if (count != 0 && !take_weighted_line(fields, count, n, out.ends, out.weights, out.problem)) {
            out.failed = true;
            return p;
        }
        lines += count != 0 ? 1 : 0;
        out.breaks += broke_before(next) ? 1 : 0;
        p = next;
    }
    return p;
}

// Where the `count`-th token of `block` ends, and the line breaks before.
const char* after_tokens(const text_span& block, size_t count, int64_t& breaks) {
    const char* p = block.begin;
    bool negative = false;
    uint64_t magnitude = 0;
    std::string unused;
    for (size_t k = 0; k < count; ++k) next_token(p, block.end, breaks, negative, magnitude, endpoint, unused);
    return p;
}

class native_reading {
public:
    native_reading(const reader_settings& settings, loaded_graph& result) : settings_(settings), result_(result) {}

    void run(text_batches& text) {
        text_span batch{};
        while (text.next(batch)) {
            text_bytes_ += static_cast<uint64_t>(batch.end - batch.begin);
            const char* p = batch.begin;
            if (state_ == state::header) {
                p = read_header(p, batch.end);
                if (settings_.weighted && state_ == state::edges) p = skip_rest_of_line(p, batch.end);
            }
            if (state_ == state::edges && p < batch.end)
                p = settings_.weighted ? read_weighted_edges(p, batch.end) : read_edges(p, batch.end);
            if (state_ == state::references && p < batch.end) read_references(p, batch.end);
        }
        if (state_ == state::header)
            fail_input_line(line_, std::string("input ended where ") +
                                       (tokens_ == 0 ? "the vertex count n" : "the edge count m") + " was expected");
        if (state_ == state::edges)
            fail_input_line(line_, "input ended after " + std::to_string(tokens_ / 2) + " of " + std::to_string(m_) +
                                       " edges");
        native_rules::check_described_vertices(n_, text_bytes_, header_line_);
        result_.counts.records = m_;
        finish_graph(result_, n_, records_, settings_.threads, nullptr, settings_.weighted ? &weights_ : nullptr);
    }

private:
    enum class state { header, edges, references };

    // 1. The two counts, then the vertex memory.
    const char* read_header(const char* p, const char* end) {
        bool negative = false;
        uint64_t magnitude = 0;
        std::string problem;
        while (tokens_ < 2) {
            const char* what = tokens_ == 0 ? "the vertex count n" : "the edge count m";
            int64_t breaks = 0;
            const scan found = next_token(p, end, breaks, negative, magnitude, what, problem);
            line_ += breaks;
            if (found == scan::none) return end;
            if (found == scan::bad) fail_input_line(line_, problem);
            const int64_t largest = tokens_ == 0 ? max_vertex_count : max_edge_count;
            native_rules::check_count(negative, magnitude, line_, what, largest);
            (tokens_ == 0 ? n_ : m_) = static_cast<int64_t>(magnitude);
            if (tokens_ == 0) header_line_ = line_;
            ++tokens_;
        }
        tokens_ = 0;
        // A file's size is known before it is read.
        if (settings_.input_bytes != 0) native_rules::check_described_vertices(n_, settings_.input_bytes, line_);
        check_vertex_memory(n_);
        references_ = native_rules::reference_lines(n_);
        state_ = state::edges;
        if (m_ == 0) {
            state_ = state::references;
            return skip_rest_of_line(p, end);
        }
        return p;
    }

    // 2. and 3.
    const char* read_edges(const char* begin, const char* end) {
        const std::vector<text_span> blocks = split_blocks(begin, end, settings_.block_bytes);
        std::vector<native_block> read(blocks.size());
        parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(blocks.size(), 1, settings_.threads)) schedule(dynamic, 1)
        for (size_t k = 0; k < blocks.size(); ++k) failure.run([&] { read_block(blocks[k], n_, read[k]); });
        failure.rethrow();
        for (size_t k = 0; k < blocks.size(); ++k) {
            native_block& block = read[k];
            const size_t needed = static_cast<size_t>(2 * m_ - tokens_);
            if (block.ends.size() >= needed) {
                block.ends.resize(needed);
                add_endpoints(block.ends);
                int64_t breaks = 0;
                const char* p = after_tokens(blocks[k], needed, breaks);
                line_ += breaks;
                state_ = state::references;
                return skip_rest_of_line(p, end);
            }
            if (block.failed) fail_input_line(line_ + block.error_breaks, block.problem);
            add_endpoints(block.ends);
            line_ += block.breaks;
        }
        return end;
    }

    // Weighted edge lines, one a line, up to the m-th: 2. and 3. as for
    // the tokens, by lines.
    const char* read_weighted_edges(const char* begin, const char* end) {
        const std::vector<text_span> blocks = split_blocks(begin, end, settings_.block_bytes);
        std::vector<weighted_block> read(blocks.size());
        parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(blocks.size(), 1, settings_.threads)) schedule(dynamic, 1)
        for (size_t k = 0; k < blocks.size(); ++k) failure.run([&] { read_weighted_block(blocks[k], n_, SIZE_MAX, read[k]); });
        failure.rethrow();
        for (size_t k = 0; k < blocks.size(); ++k) {
            weighted_block& block = read[k];
            const size_t needed = static_cast<size_t>(2 * m_ - tokens_);
            if (block.ends.size() >= needed) {
                // The m-th edge line is here, and what follows it is
                // reference lines: read again up to it, so that no line
                // after it (a reference line may look like an edge line)
                // has a say in the weights' scale.
                weighted_block edges;
                const char* p = read_weighted_block(blocks[k], n_, needed / 2, edges);
                add_weighted_lines(edges);
                line_ += edges.breaks;
                state_ = state::references;
                return p;
            }
            if (block.failed) fail_input_line(line_ + block.breaks, block.problem);
            add_weighted_lines(block);
            line_ += block.breaks;
        }
        return end;
    }

    void add_weighted_lines(weighted_block& block) {
        if (block.ends.empty()) return;
        tokens_ += static_cast<int64_t>(block.ends.size());
        records_.chunks.push_back(std::move(block.ends));
        weights_.push_back(std::move(block.weights));
    }

    // Endpoint 2e and 2e + 1 form record e, across block ends too.
    void add_endpoints(std::vector<int32_t>& ends) {
        tokens_ += static_cast<int64_t>(ends.size());
        if (pending_ >= 0) ends.insert(ends.begin(), pending_);
        pending_ = -1;
        if (ends.size() % 2 == 1) {
            pending_ = ends.back();
            ends.pop_back();
        }
        if (!ends.empty()) records_.chunks.push_back(std::move(ends));
    }

    // The rest of the line holding the last edge token is discarded.
    const char* skip_rest_of_line(const char* p, const char* end) {
        const char* stop = find_line_break(p, end);
        if (stop == end) return end;
        ++line_;
        return after_line_break(stop, end);
    }

    // Every further line is a reference load.
    void read_references(const char* p, const char* end) {
        while (p < end) {
            const char* next = nullptr;
            const std::string_view line = line_at(p, end, next);
            references_.take(line.data(), line.data() + line.size(), line_);
            line_ += broke_before(next) ? 1 : 0;
            p = next;
        }
    }

    const reader_settings& settings_;
    loaded_graph& result_;
    state state_ = state::header;
    int64_t line_ = 1;  // the line the reading has reached
    int64_t header_line_ = 1;  // the line of the vertex count
    uint64_t text_bytes_ = 0;
    int64_t n_ = 0;
    int64_t m_ = 0;
    int64_t tokens_ = 0;  // header tokens, then endpoint tokens
    int32_t pending_ = -1;
    stored_records records_;
    std::vector<weight_run> weights_;  // weighted: one run a chunk of records
    native_rules::reference_lines references_{0};
};

}  // namespace

void read_native(text_batches& text, const reader_settings& settings, loaded_graph& result) {
    native_reading(settings, result).run(text);
}
