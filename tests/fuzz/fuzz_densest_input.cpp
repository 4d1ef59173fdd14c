// libFuzzer target: arbitrary bytes through densest's format reader, in
// every format, plain and gzip-compressed.
//
// The first byte picks the format (auto, native, edgelist, mtx: its two
// low bits) and whether the compressed copy is one gzip member or two (bit
// 2); the rest is the input. Each input is read plain and, unless it is
// gzip data already, compressed in-process: both readings must end the
// same way, with the same graph or the same message. Every accepted graph
// must hold what the README promises: ids in range, no self-loop and no
// repeated pair, records == m + self-loops + repeated pairs, and labels
// that map back (distinct, one per vertex; row order for Matrix Market).
// Every message must be one line of printable text. Edge lists are also
// read by a straightforward model of their rules (lines, comments, fields,
// the count header, first-appearance ids, first record of a pair kept): the
// same inputs must be accepted, with the same edges in original ids.
// Any disagreement or broken invariant traps.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_checks.h"
#include "gzip_bytes.h"
#include "input_bytes.h"
#include "input_formats.h"

namespace {

using fuzz_checks::check;

int memfd = -1;

struct outcome {
    bool accepted = false;
    bool out_of_memory = false;
    std::string message;
    loaded_graph input;
};

outcome read_bytes(const std::string& bytes, input_format format) {
    check(::ftruncate(memfd, 0) == 0);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(memfd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        check(wrote > 0);
        done += static_cast<size_t>(wrote);
    }
    check(::lseek(memfd, 0, SEEK_SET) == 0);
    outcome result;
    try {
        result.input = load_graph(memfd, format);
        result.accepted = true;
    } catch (const std::bad_alloc&) {
        result.out_of_memory = true;
    } catch (const std::exception& error) {  // runtime_error, and stod's two from the native reader
        result.message = error.what();
    }
    return result;
}

bool same_outcome(const outcome& a, const outcome& b) {
    if (a.accepted != b.accepted || a.out_of_memory != b.out_of_memory || a.message != b.message) return false;
    if (!a.accepted) return true;
    const loaded_graph& x = a.input;
    const loaded_graph& y = b.input;
    return x.n == y.n && x.m == y.m && x.format == y.format && x.labels == y.labels && x.id_base == y.id_base &&
           x.counts.records == y.counts.records && x.counts.self_loops == y.counts.self_loops &&
           x.counts.repeated_pairs == y.counts.repeated_pairs && x.counts.comment_lines == y.counts.comment_lines &&
           x.counts.count_header_skipped == y.counts.count_header_skipped && x.graph.offsets == y.graph.offsets &&
           x.graph.entries == y.graph.entries;
}

// The edges of the simple graph in order, in original ids: edge e is arc
// 2e, from the vertex whose list holds it to its neighbour.
std::vector<std::pair<uint64_t, uint64_t>> original_edges(const loaded_graph& input,
                                                          const std::vector<int32_t>& owner,
                                                          const std::vector<int32_t>& neighbour) {
    std::vector<std::pair<uint64_t, uint64_t>> edges;
    for (int64_t e = 0; e < input.m; ++e)
        edges.emplace_back(original_id(input, owner[static_cast<size_t>(2 * e)]),
                           original_id(input, neighbour[static_cast<size_t>(2 * e)]));
    return edges;
}

// What the README promises of every graph read, in every format.
void check_accepted(const loaded_graph& input, bool gzip, std::vector<std::pair<uint64_t, uint64_t>>& edges) {
    const int64_t n = input.n;
    check(n >= 1 && n <= max_vertex_count && input.m >= 0 && input.m <= max_edge_count);
    check(input.gzip == gzip);
    std::vector<int32_t> owner;
    std::vector<int32_t> neighbour;
    fuzz_checks::check_lists(input.graph, n, input.m, owner, neighbour);

    // No self-loop, no pair twice (in either orientation: each list holds
    // both).
    std::vector<int64_t> seen_from(static_cast<size_t>(n), -1);
    for (int64_t u = 0; u < n; ++u)
        for (const list_entry& entry : list_of(input.graph, u)) {
            check(entry.first != u);
            check(seen_from[static_cast<size_t>(entry.first)] != u);
            seen_from[static_cast<size_t>(entry.first)] = u;
        }

    const conversion_counts& counts = input.counts;
    check(counts.self_loops >= 0 && counts.repeated_pairs >= 0 && counts.comment_lines >= 0);
    check(counts.records == input.m + counts.self_loops + counts.repeated_pairs);
    check(!counts.count_header_skipped || input.format == input_format::edge_list);

    // Labels: none (vertex u is id_base + u) or one distinct id a vertex.
    switch (input.format) {
        case input_format::native:
            check(input.labels.empty() && input.id_base == 0);
            break;
        case input_format::matrix_market:
            // Rows in row order, 1-based; none stored when every row occurs.
            if (input.labels.empty()) check(input.id_base == 1);
            else check(input.labels.front() >= 1 && std::is_sorted(input.labels.begin(), input.labels.end()));
            break;
        case input_format::edge_list:
            check(input.labels.size() == static_cast<size_t>(n));
            break;
        case input_format::automatic:
            check(false);
    }
    if (!input.labels.empty()) {
        check(input.labels.size() == static_cast<size_t>(n));
        std::vector<uint64_t> sorted = input.labels;
        std::sort(sorted.begin(), sorted.end());
        check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    }
    edges = original_edges(input, owner, neighbour);
}

// ---------------------------------------------------------------------------
// The model of an edge list: std::string operations, one line at a time.

struct model_graph {
    bool accepted = false;
    int64_t records = 0;
    int64_t self_loops = 0;
    int64_t comment_lines = 0;
    bool header_skipped = false;
    std::vector<uint64_t> ids_in_order;                  // distinct, by first appearance
    std::vector<std::pair<uint64_t, uint64_t>> edges;  // first record of each pair, as written
};

const char* const blanks = " \t\r\v\f";

bool digits_below_2_64(const std::string& field, uint64_t& value) {
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string digits = field.substr(std::min(field.find_first_not_of('0'), field.size() - 1));
    if (digits.size() > 20 || (digits.size() == 20 && digits > "18446744073709551615")) return false;
    value = std::stoull(digits);
    return true;
}

model_graph model_edge_list(const std::string& text, bool header_allowed) {
    model_graph model;
    std::vector<std::pair<uint64_t, uint64_t>> records;
    size_t first_line_fields = 0;
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        const std::string line = text.substr(start, stop - start);
        start = stop + 1;
        const size_t first = line.find_first_not_of(blanks);
        if (first != std::string::npos && (line[first] == '#' || line[first] == '%')) {
            ++model.comment_lines;
            continue;
        }
        std::vector<std::string> fields;
        std::string field;
        for (const char c : line + " ") {
            if (c == ',' || std::string(blanks).find(c) != std::string::npos) {
                if (!field.empty()) fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (fields.empty()) continue;
        uint64_t u = 0;
        uint64_t v = 0;
        if (fields.size() < 2 || !digits_below_2_64(fields[0], u) || !digits_below_2_64(fields[1], v)) return model;
        if (records.empty()) first_line_fields = fields.size();
        records.emplace_back(u, v);
    }
    if (header_allowed && first_line_fields == 2 && !records.empty() && records[0].second == records.size() - 1) {
        std::set<uint64_t> ids;
        for (size_t r = 1; r < records.size(); ++r) ids.insert({records[r].first, records[r].second});
        const uint64_t n = records[0].first;
        if (n >= ids.size() && (ids.empty() || *ids.begin() != 0 || *ids.rbegin() < n)) {
            records.erase(records.begin());
            model.header_skipped = true;
        }
    }
    if (records.empty()) return model;
    std::set<uint64_t> met;
    std::set<std::pair<uint64_t, uint64_t>> pairs;
    for (const auto& [u, v] : records) {
        for (const uint64_t id : {u, v})
            if (met.insert(id).second) model.ids_in_order.push_back(id);
        if (u == v) {
            ++model.self_loops;
        } else if (pairs.insert({std::min(u, v), std::max(u, v)}).second) {
            model.edges.emplace_back(u, v);
        }
    }
    model.records = static_cast<int64_t>(records.size());
    model.accepted = true;
    return model;
}

void check_against_model(const outcome& got, const std::vector<std::pair<uint64_t, uint64_t>>& edges,
                         const std::string& text, bool header_allowed) {
    const model_graph model = model_edge_list(text, header_allowed);
    if (got.out_of_memory) return;
    check(got.accepted == model.accepted);
    if (!got.accepted) return;
    const loaded_graph& input = got.input;
    check(input.format == input_format::edge_list);
    check(input.counts.records == model.records && input.counts.self_loops == model.self_loops);
    check(input.counts.comment_lines == model.comment_lines);
    check(input.counts.count_header_skipped == model.header_skipped);
    check(input.labels == model.ids_in_order);
    check(edges == model.edges);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memfd = ::memfd_create("fuzz_densest_input", MFD_CLOEXEC);
    check(memfd >= 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return -1;
    static const input_format formats[] = {input_format::automatic, input_format::native, input_format::edge_list,
                                           input_format::matrix_market};
    const input_format format = formats[data[0] & 3];
    const bool two_members = (data[0] & 4) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool gzip_already = has_gzip_magic(bytes);

    // The text the formats see, for the memory guard and the model.
    std::string text = bytes;
    if (gzip_already) {
        try {
            text = gunzip(bytes);
        } catch (const std::exception&) {
            text.clear();
        }
    }
    const input_format chosen = format == input_format::automatic ? detect_format(text) : format;
    if (chosen == input_format::native &&
        fuzz_checks::header_too_large(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return -1;

    const outcome plain = read_bytes(bytes, format);
    std::vector<std::pair<uint64_t, uint64_t>> edges;
    if (plain.accepted) check_accepted(plain.input, gzip_already, edges);
    else if (!plain.out_of_memory) fuzz_checks::check_message_text(plain.message);
    if (gzip_already) return 0;

    std::string packed;
    if (two_members) {
        const size_t middle = bytes.size() / 2;
        packed = test_support::gzip_bytes(bytes.substr(0, middle)) + test_support::gzip_bytes(bytes.substr(middle));
    } else {
        packed = test_support::gzip_bytes(bytes);
    }
    outcome unpacked = read_bytes(packed, format);
    if (unpacked.accepted) {
        check(unpacked.input.gzip);
        unpacked.input.gzip = false;
    }
    check(same_outcome(plain, unpacked));

    if (chosen == input_format::edge_list) check_against_model(plain, edges, bytes, format == input_format::automatic);
    return 0;
}
