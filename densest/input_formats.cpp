// Reading, decompressing, detecting and simplifying the input of `densest`.
#include "input_formats.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "input_bytes.h"
#include "reader.h"

namespace {

[[noreturn]] void fail_at(int64_t line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// ---- lines and fields ------------------------------------------------

// Hands out the lines of a text without their line break (and without a
// carriage return before it), counting them from 1.
struct line_cursor {
    const char* pos;
    const char* end;
    int64_t line = 0;

    explicit line_cursor(const std::string& text) : pos(text.data()), end(text.data() + text.size()) {}

    bool next(std::string_view& out) {
        if (pos == end) return false;
        const void* found = std::memchr(pos, '\n', static_cast<size_t>(end - pos));
        const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
        const char* last = stop;
        if (last != pos && last[-1] == '\r') --last;
        out = std::string_view(pos, static_cast<size_t>(last - pos));
        pos = stop == end ? end : stop + 1;
        ++line;
        return true;
    }
};

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a line into fields at runs of blanks (and of commas, for CSV-style
// edge lists). Stores at most `capacity` fields and returns how many there
// are, up to capacity + 1 (so "more than capacity" can be told).
size_t split_fields(std::string_view line, bool commas, std::string_view* fields, size_t capacity) {
    size_t count = 0;
    size_t i = 0;
    const auto separator = [commas](char c) { return is_blank(c) || (commas && c == ','); };
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !separator(line[i])) ++i;
        if (count < capacity) fields[count] = line.substr(start, i - start);
        if (++count > capacity) break;
    }
    return count;
}

bool is_comment(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i < line.size() && (line[i] == '#' || line[i] == '%');
}

enum class number_status { ok, not_a_number, too_large };

// A decimal integer made of digits only.
number_status parse_unsigned(std::string_view field, uint64_t& value) {
    if (field.empty()) return number_status::not_a_number;
    uint64_t result = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return number_status::not_a_number;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (result > (std::numeric_limits<uint64_t>::max() - digit) / 10) return number_status::too_large;
        result = result * 10 + digit;
    }
    value = result;
    return number_status::ok;
}

// The field as it may be shown in a message: its first 32 bytes, quoted,
// with every byte outside printable ASCII written \xHH (and a backslash as
// \\, so that an escape cannot be mistaken for the bytes it names).
std::string shown(std::string_view field) {
    static const char hex[] = "0123456789abcdef";
    std::string text = "'";
    for (const char c : field.substr(0, 32)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (u >= 0x20 && u < 0x7f) {
            text += c;
        } else {
            text += "\\x";
            text += hex[u >> 4];
            text += hex[u & 15];
        }
    }
    if (field.size() > 32) text += "...";
    return text + "'";
}

uint64_t parse_id(std::string_view field, int64_t line, const char* what) {
    uint64_t value = 0;
    switch (parse_unsigned(field, value)) {
        case number_status::ok:
            return value;
        case number_status::too_large:
            fail_at(line, std::string(what) + " " + shown(field) + " is too large");
        case number_status::not_a_number:
            break;
    }
    fail_at(line, std::string(what) + " " + shown(field) + " is not a non-negative integer");
}

// ---- simplification --------------------------------------------------

// Drops self-loops and repeated pairs of `raw` (endpoints 2r and 2r + 1 of
// record r), keeping the first record of every pair in its orientation and
// the records in their order. Linear time: the records are bucketed by
// their smaller endpoint (stably), and within one bucket a stamp per larger
// endpoint tells a repeat.
std::vector<int32_t> simple_edges(int64_t n, const std::vector<int32_t>& raw, conversion_counts& counts) {
    const size_t records = raw.size() / 2;
    std::vector<int64_t> start(static_cast<size_t>(n) + 1, 0);
    for (size_t r = 0; r < records; ++r) {
        const int32_t u = raw[2 * r];
        const int32_t v = raw[2 * r + 1];
        if (u == v) {
            ++counts.self_loops;
            continue;
        }
        ++start[static_cast<size_t>(std::min(u, v)) + 1];
    }
    for (size_t u = 0; u < static_cast<size_t>(n); ++u) start[u + 1] += start[u];

    std::vector<int64_t> bucket(static_cast<size_t>(start.back()));
    {
        std::vector<int64_t> fill(start.begin(), start.end() - 1);
        for (size_t r = 0; r < records; ++r) {
            const int32_t u = raw[2 * r];
            const int32_t v = raw[2 * r + 1];
            if (u == v) continue;
            int64_t& slot = fill[static_cast<size_t>(std::min(u, v))];
            bucket[static_cast<size_t>(slot++)] = static_cast<int64_t>(r);
        }
    }
    std::vector<char> keep(records, 0);
    std::vector<int32_t> seen_in(static_cast<size_t>(n), -1);  // bucket that last met this larger endpoint
    for (int64_t a = 0; a < n; ++a) {
        for (int64_t k = start[static_cast<size_t>(a)]; k < start[static_cast<size_t>(a) + 1]; ++k) {
            const size_t r = static_cast<size_t>(bucket[static_cast<size_t>(k)]);
            const size_t b = static_cast<size_t>(std::max(raw[2 * r], raw[2 * r + 1]));
            if (seen_in[b] == a) {
                ++counts.repeated_pairs;
            } else {
                seen_in[b] = static_cast<int32_t>(a);
                keep[r] = 1;
            }
        }
    }
    std::vector<int32_t> endpoints;
    endpoints.reserve(2 * static_cast<size_t>(start.back() - counts.repeated_pairs));
    for (size_t r = 0; r < records; ++r) {
        if (!keep[r]) continue;
        endpoints.push_back(raw[2 * r]);
        endpoints.push_back(raw[2 * r + 1]);
    }
    return endpoints;
}

void finish(loaded_graph& result, int64_t n, const std::vector<int32_t>& raw) {
    if (n == 0) throw std::runtime_error("the input holds no vertices");
    const std::vector<int32_t> endpoints = simple_edges(n, raw, result.counts);
    const int64_t m = static_cast<int64_t>(endpoints.size() / 2);
    if (m > max_edge_count)
        throw std::runtime_error("the graph has " + std::to_string(m) + " edges; at most " +
                                 std::to_string(max_edge_count) + " are supported");
    result.n = n;
    result.m = m;
    result.graph = build_adjacency_list(n, endpoints);
}

// ---- the formats -----------------------------------------------------

// The native format goes through the solvers' own reader, which takes a
// descriptor: the bytes are handed over in an anonymous memory file.
void read_native(const std::string& text, loaded_graph& result) {
    const int fd = ::memfd_create("densest-input", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error(std::string("cannot create a memory file: ") + std::strerror(errno));
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            const int error = errno;
            ::close(fd);
            if (error == ENOMEM || error == ENOSPC) throw std::bad_alloc();
            throw std::runtime_error(std::string("cannot write a memory file: ") + std::strerror(error));
        }
        written += static_cast<size_t>(put);
    }
    ::lseek(fd, 0, SEEK_SET);
    std::vector<double> reference;  // reference loads mean nothing here
    graph_input input;
    try {
        input = read_graph_input(fd, reference);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    // Each arc id a sits in the list of one endpoint; endpoint a of the
    // edge list is that vertex (arc 2e in the first endpoint's list).
    std::vector<int32_t> raw(static_cast<size_t>(2 * input.m));
    for (int64_t u = 0; u < input.n; ++u)
        for (const list_entry& entry : list_of(input.graph, u))
            raw[static_cast<size_t>(entry.second)] = static_cast<int32_t>(u);
    input.graph = adjacency_list{};
    result.counts.records = input.m;
    finish(result, input.n, raw);
}

enum class id_order { first_appearance, ascending };

// Dense ids 0, 1, ... for ids[first..], in the order of first appearance
// or of the ids; labels (empty on entry) gets the original id of each
// dense id. Memory follows the ids present, never their size.
std::vector<int32_t> dense_ids(const std::vector<uint64_t>& ids, size_t first, id_order order,
                               std::vector<uint64_t>& labels) {
    std::vector<int32_t> raw(ids.size() - first);
    uint64_t largest = 0;
    for (size_t k = first; k < ids.size(); ++k) largest = std::max(largest, ids[k]);
    const auto add_label = [&labels](uint64_t id) {
        if (labels.size() >= static_cast<size_t>(max_vertex_count))
            throw std::runtime_error("more than " + std::to_string(max_vertex_count) + " distinct vertex ids");
        labels.push_back(id);
        return static_cast<int32_t>(labels.size() - 1);
    };
    if (largest < 2 * static_cast<uint64_t>(raw.size()) + 1024) {
        // Ids are small: a table indexed by id, -1 for an id not met yet.
        std::vector<int32_t> dense(static_cast<size_t>(largest) + 1, -1);
        if (order == id_order::ascending) {
            constexpr int32_t present = -2;
            for (size_t k = first; k < ids.size(); ++k) dense[static_cast<size_t>(ids[k])] = present;
            for (uint64_t id = 0; id <= largest; ++id)
                if (dense[static_cast<size_t>(id)] == present) dense[static_cast<size_t>(id)] = add_label(id);
        }
        for (size_t k = first; k < ids.size(); ++k) {
            int32_t& d = dense[static_cast<size_t>(ids[k])];
            if (d < 0) d = add_label(ids[k]);
            raw[k - first] = d;
        }
    } else if (order == id_order::ascending) {
        labels.assign(ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end());
        std::sort(labels.begin(), labels.end());
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        if (labels.size() > static_cast<size_t>(max_vertex_count))
            throw std::runtime_error("more than " + std::to_string(max_vertex_count) + " distinct vertex ids");
        for (size_t k = first; k < ids.size(); ++k)
            raw[k - first] =
                static_cast<int32_t>(std::lower_bound(labels.begin(), labels.end(), ids[k]) - labels.begin());
    } else {
        std::unordered_map<uint64_t, int32_t> dense;
        dense.reserve(std::min(raw.size(), static_cast<size_t>(max_vertex_count)));
        for (size_t k = first; k < ids.size(); ++k) {
            const auto found = dense.find(ids[k]);
            if (found != dense.end()) {
                raw[k - first] = found->second;
            } else {
                const int32_t d = add_label(ids[k]);
                dense.emplace(ids[k], d);
                raw[k - first] = d;
            }
        }
    }
    return raw;
}

// Whether "N M" before the records ids[2..] counts them: N vertices must
// hold every id, so N is at least the number of distinct ids, and at least
// the largest id + 1 when the ids start at 0 (0-based ids name 0..N-1).
// M was compared with the records already.
bool header_fits(const std::vector<uint64_t>& ids, size_t distinct) {
    const uint64_t n = ids[0];
    if (n < distinct) return false;
    if (ids.size() == 2 || *std::min_element(ids.begin() + 2, ids.end()) != 0) return true;
    return *std::max_element(ids.begin() + 2, ids.end()) < n;
}

void read_edge_list(const std::string& text, bool allow_count_header, loaded_graph& result) {
    std::vector<uint64_t> ids;  // two per record, as written
    line_cursor cursor(text);
    std::string_view line;
    std::string_view fields[2];
    bool first_has_two_fields = false;
    while (cursor.next(line)) {
        if (is_comment(line)) {
            ++result.counts.comment_lines;
            continue;
        }
        const size_t count = split_fields(line, true, fields, 2);
        if (count == 0) continue;
        if (count < 2) fail_at(cursor.line, "expected two vertex ids, found one field");
        if (ids.empty()) first_has_two_fields = count == 2;
        ids.push_back(parse_id(fields[0], cursor.line, "vertex id"));
        ids.push_back(parse_id(fields[1], cursor.line, "vertex id"));
    }
    // A first line "N M" may be a count header (a SNAP file whose comment
    // block was replaced by counts) when M records follow it; it is one
    // only when N fits the ids too, and is an edge otherwise.
    size_t first = 0;
    if (allow_count_header && first_has_two_fields && ids.size() >= 2 && ids[1] == ids.size() / 2 - 1) first = 2;
    std::vector<int32_t> raw = dense_ids(ids, first, id_order::first_appearance, result.labels);
    if (first == 2 && !header_fits(ids, result.labels.size())) {
        first = 0;
        result.labels.clear();
        raw = dense_ids(ids, first, id_order::first_appearance, result.labels);
    }
    result.counts.count_header_skipped = first == 2;
    result.counts.records = static_cast<int64_t>(raw.size() / 2);
    std::vector<uint64_t>().swap(ids);
    finish(result, static_cast<int64_t>(result.labels.size()), raw);
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void read_matrix_market(const std::string& text, loaded_graph& result) {
    line_cursor cursor(text);
    std::string_view line;
    std::string_view fields[5];
    if (!cursor.next(line) || split_fields(line, false, fields, 5) != 5 ||
        lower_case(fields[0]) != "%%matrixmarket" || lower_case(fields[1]) != "matrix")
        fail_at(1, "expected the banner '%%MatrixMarket matrix coordinate FIELD SYMMETRY'");
    if (lower_case(fields[2]) != "coordinate")
        fail_at(1, "only coordinate Matrix Market files hold a graph, not " + shown(fields[2]));
    const std::string field = lower_case(fields[3]);
    if (field != "pattern" && field != "real" && field != "double" && field != "integer" && field != "complex")
        fail_at(1, "unknown Matrix Market field " + shown(fields[3]));
    const std::string symmetry = lower_case(fields[4]);
    if (symmetry != "general" && symmetry != "symmetric" && symmetry != "skew-symmetric" && symmetry != "hermitian")
        fail_at(1, "unknown Matrix Market symmetry " + shown(fields[4]));

    // The size line: rows, columns, entries.
    uint64_t rows = 0;
    uint64_t columns = 0;
    uint64_t entries = 0;
    for (;;) {
        if (!cursor.next(line)) fail_at(cursor.line + 1, "the size line 'ROWS COLUMNS ENTRIES' is missing");
        if (is_comment(line)) continue;
        const size_t count = split_fields(line, false, fields, 3);
        if (count == 0) continue;
        if (count != 3) fail_at(cursor.line, "expected the size line 'ROWS COLUMNS ENTRIES'");
        rows = parse_id(fields[0], cursor.line, "row count");
        columns = parse_id(fields[1], cursor.line, "column count");
        entries = parse_id(fields[2], cursor.line, "entry count");
        break;
    }
    if (rows != columns)
        fail_at(cursor.line, "the matrix is " + std::to_string(rows) + " x " + std::to_string(columns) +
                                 "; a graph needs a square one");

    // Entry (i, j) is the edge between rows i and j; symmetric files list
    // one triangle, general ones may list both (i, j) and (j, i), which then
    // counts as a repeated pair. The vertices are the rows that occur in
    // entries, in row order: the declared size only bounds the indices, so
    // a short file declaring billions of rows costs nothing.
    std::vector<uint64_t> ids;  // two per entry, 1-based
    ids.reserve(2 * static_cast<size_t>(std::min<uint64_t>(entries, text.size() / 4 + 1)));
    uint64_t seen = 0;
    while (cursor.next(line)) {
        if (is_comment(line)) continue;
        const size_t count = split_fields(line, false, fields, 2);
        if (count == 0) continue;
        if (count < 2) fail_at(cursor.line, "expected a row and a column index");
        if (seen == entries)
            fail_at(cursor.line, "more entries than the " + std::to_string(entries) + " the size line gives");
        for (size_t k = 0; k < 2; ++k) {
            const uint64_t index = parse_id(fields[k], cursor.line, k == 0 ? "row index" : "column index");
            if (index < 1 || index > rows)
                fail_at(cursor.line, std::string(k == 0 ? "row index " : "column index ") + std::to_string(index) +
                                         " is outside 1.." + std::to_string(rows));
            ids.push_back(index);
        }
        ++seen;
    }
    if (seen != entries)
        fail_at(cursor.line, "the size line gives " + std::to_string(entries) + " entries, the file holds " +
                                 std::to_string(seen));
    if (seen == 0) fail_at(cursor.line, "the matrix has no entries, so the graph has no vertex");
    result.counts.records = static_cast<int64_t>(seen);
    const std::vector<int32_t> raw = dense_ids(ids, 0, id_order::ascending, result.labels);
    std::vector<uint64_t>().swap(ids);
    const int64_t n = static_cast<int64_t>(result.labels.size());
    // Every row in an entry: vertex u is row u + 1, no table needed.
    if (static_cast<uint64_t>(n) == rows) {
        result.labels = {};
        result.id_base = 1;
    }
    finish(result, n, raw);
}

bool starts_with_banner(const std::string& text) {
    static const char banner[] = "%%matrixmarket";
    const size_t length = sizeof(banner) - 1;
    return text.size() >= length && lower_case(std::string_view(text.data(), length)) == banner;
}

// "n m" and then exactly m lines of two ids below n, with nothing after
// them but one-number lines (the reference loads the solvers accept).
bool looks_native(const std::string& text) {
    line_cursor cursor(text);
    std::string_view line;
    std::string_view fields[2];
    size_t count = 0;
    while (cursor.next(line) && (count = split_fields(line, false, fields, 2)) == 0) {
    }
    uint64_t n = 0;
    uint64_t m = 0;
    if (count != 2 || parse_unsigned(fields[0], n) != number_status::ok ||
        parse_unsigned(fields[1], m) != number_status::ok)
        return false;
    uint64_t records = 0;
    while (cursor.next(line)) {
        count = split_fields(line, false, fields, 2);
        if (count == 0) continue;
        if (records < m) {
            uint64_t u = 0;
            uint64_t v = 0;
            if (count != 2 || parse_unsigned(fields[0], u) != number_status::ok ||
                parse_unsigned(fields[1], v) != number_status::ok || u >= n || v >= n)
                return false;
            ++records;
        } else if (count != 1) {
            return false;
        }
    }
    return records == m;
}

// The formats that are recognised only to be refused with a way out:
// GML (its first line, comments aside, opens with the key graph, Creator
// or Version; no edge list starts with a word) and XML, GraphML above all.
// The message, or nullptr for text that is none of them.
const char* unread_format(const std::string& text) {
    static const char bom[] = "\xef\xbb\xbf";
    line_cursor cursor(text);
    if (text.compare(0, 3, bom) == 0) cursor.pos += 3;
    std::string_view line;
    while (cursor.next(line)) {
        size_t i = 0;
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') continue;
        const std::string_view rest = line.substr(i);
        const bool graphml = rest.substr(0, 8) == "<graphml";
        if (graphml || rest.substr(0, 5) == "<?xml") {
            // The root element follows the declaration, within the first
            // few lines of any GraphML file.
            if (graphml || std::string_view(text).substr(0, 65536).find("<graphml") != std::string_view::npos)
                return "this is a GraphML file, which densest does not read; convert it to an edge list, for "
                       "instance with NetworkX: nx.write_edgelist(nx.convert_node_labels_to_integers("
                       "nx.read_graphml('IN.graphml')), 'OUT.txt', data=False)";
            return "this is an XML file, which densest does not read; convert it to an edge list (one 'u v' per "
                   "line)";
        }
        size_t end = 0;
        while (end < rest.size() && !is_blank(rest[end]) && rest[end] != '[') ++end;
        const std::string_view key = rest.substr(0, end);
        if (key == "graph" || key == "Creator" || key == "Version")
            return "this is a GML file, which densest does not read; convert it to an edge list, for instance "
                   "with NetworkX: nx.write_edgelist(nx.read_gml('IN.gml', label=None), 'OUT.txt', data=False)";
        return nullptr;
    }
    return nullptr;
}

}  // namespace

bool parse_format_name(const std::string& text, input_format& format) {
    if (text == "auto") format = input_format::automatic;
    else if (text == "native") format = input_format::native;
    else if (text == "edgelist" || text == "snap") format = input_format::edge_list;
    else if (text == "mtx") format = input_format::matrix_market;
    else return false;
    return true;
}

const char* format_description(input_format format) {
    switch (format) {
        case input_format::native:
            return "native";
        case input_format::edge_list:
            return "edge list";
        case input_format::matrix_market:
            return "Matrix Market";
        case input_format::automatic:
            break;
    }
    return "auto";
}

input_format detect_format(const std::string& text) {
    if (starts_with_banner(text)) return input_format::matrix_market;
    if (looks_native(text)) return input_format::native;
    return input_format::edge_list;
}

loaded_graph load_graph(int fd, input_format requested, const std::function<void()>& after_read) {
    loaded_graph result;
    std::string text = read_everything(fd, after_read);
    if (has_gzip_magic(text)) {
        result.gzip = true;
        std::string packed;
        packed.swap(text);
        text = gunzip(packed);
    }
    // Read as an edge list, these would fail on their first word.
    if (requested == input_format::automatic || requested == input_format::edge_list)
        if (const char* refusal = unread_format(text)) throw std::runtime_error(refusal);
    result.format = requested == input_format::automatic ? detect_format(text) : requested;
    switch (result.format) {
        case input_format::native:
            read_native(text, result);
            break;
        case input_format::matrix_market:
            read_matrix_market(text, result);
            break;
        case input_format::edge_list:
        case input_format::automatic:
            read_edge_list(text, requested == input_format::automatic, result);
            break;
    }
    return result;
}
