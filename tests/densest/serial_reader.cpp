// The serial reference reader.
#include "serial_reader.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "graph_weights.h"
#include "native_messages.h"
#include "record_weights.h"
#include "utf8_text.h"
#include "reader.h"
#include "weight_text.h"

namespace serial_reference {
namespace {

// Throws the error text that read() catches and stores in reading::error. Two readings that both
// failed are compared by that text alone, so the "line N: " prefix and the wording count in a
// comparison.
[[noreturn]] void fail_at(int64_t line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// LF is left out because it ends a line. CR matters where raw text is scanned, as in the header
// loop of read_weighted_native; the strings from lines_of hold neither byte.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The lines of a text without their line breaks, as the formats number
// them: a line ends at an LF, a CR, or a CR and the LF after it.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // Tells a last line without a break from nothing after the last break: "a\n" gives one line,
    // "a\nb" gives two, and "a\n\n" gives two, the second empty.
    bool open = false;  // a line has begun
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line += c;
            open = true;
            continue;
        }
        // Steps onto the LF of a CR LF pair so that the two bytes end one line. Without it
        // "a\r\nb" would give an empty line between a and b, and later line numbers would be off
        // by one.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
        open = false;
    }
    if (open) lines.push_back(line);
    return lines;
}

// The text with an LF after every lone CR, for a reader that ends lines
// at LF alone and takes a CR for a blank: the same lines, and the same
// bytes where a message names one.
std::string lone_cr_as_crlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // The CR stays and gains an LF, so "a\rb" becomes "a\r\nb" while an existing CR LF is left
        // as it is. A CR as the last byte counts as lone too.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

// Splits at runs of blanks, so no field is empty. The blank appended to the line flushes the last
// field. A line of blanks gives an empty vector, which callers use as their test for a blank line.
std::vector<std::string> blank_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line + " ") {
        if (blank(c)) {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

// Looks at the first byte that is no blank. The Matrix Market banner starts with '%' and would
// pass as a comment, so read_matrix_market takes its first line before it uses this test. A blank
// line is no comment.
bool comment(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r\v\f");
    return first != std::string::npos && (line[first] == '#' || line[first] == '%');
}

// Digits only, below 2^64: 0 ok, 1 not a number, 2 too large.
int number(const std::string& field, uint64_t& value) {
    // A sign or a blank inside the field also gives status 1, since nothing but digits passes.
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return 1;
    value = 0;
    for (const char c : field) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so the product cannot wrap. For 18446744073709551615 the last
        // step compares 1844674407370955161 with (UINT64_MAX - 5) / 10, which is equal, and
        // passes; a final digit 6 lowers the bound by one and returns 2.
        if (value > (UINT64_MAX - digit) / 10) return 2;
        value = value * 10 + digit;
    }
    return 0;
}

// Quotes a field for a message in printable ASCII: other bytes become \xNN, and a backslash is
// doubled so that it cannot be taken for such an escape. At most 32 bytes of the field are shown,
// with "..." for a longer one.
std::string shown(const std::string& field) {
    std::string text = "'";
    char hex[8];
    for (const char c : field.substr(0, 32)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (u >= 0x20 && u < 0x7f) {
            text += c;
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            text += hex;
        }
    }
    return text + (field.size() > 32 ? "...'" : "'");
}

// Turns the statuses of number() into messages, with `what` naming the role of the field, such as
// "vertex id" or "row count". read_edge_list also calls it just for the exception and drops the
// value.
uint64_t id_or_fail(const std::string& field, int64_t line, const char* what) {
    uint64_t value = 0;
    const int status = number(field, value);
    if (status == 2) fail_at(line, std::string(what) + " " + shown(field) + " is too large");
    if (status == 1) fail_at(line, std::string(what) + " " + shown(field) + " is not a non-negative integer");
    return value;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 0x7f may be.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- bytes ---------------------------------------------------------------

std::string inflate_all(const std::string& packed) {
    z_stream stream{};
    // For zlib, 15 asks for the largest window and the added 16 for a gzip wrapper, so raw deflate
    // and zlib streams are refused.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) throw std::runtime_error("zlib");
    std::string out;
    size_t used = 0;
    char block[65536];
    for (;;) {
        // The input position is set anew from `used` on every round, so the same code carries on
        // within a gzip member and starts the next one after inflateReset.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + used));
        stream.avail_in = static_cast<uInt>(packed.size() - used);
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        const int status = inflate(&stream, Z_NO_FLUSH);
        // avail_in was packed.size() - used before the call, so what is left of it gives the new
        // absolute position.
        used = packed.size() - stream.avail_in;
        out.append(block, sizeof block - stream.avail_out);
        if (status == Z_STREAM_END) {
            // Gzip data may be several members in a row, whose contents are joined. Another member
            // is recognised by the two magic bytes; anything else after a member goes to the
            // trailing-bytes check below.
            if (used + 1 < packed.size() && static_cast<unsigned char>(packed[used]) == 0x1f &&
                static_cast<unsigned char>(packed[used + 1]) == 0x8b) {
                inflateReset(&stream);
                continue;
            }
            inflateEnd(&stream);
            // Zero bytes after the last member are accepted as padding. If nothing follows, the
            // search starts at the end of the string and finds nothing.
            if (packed.find_first_not_of('\0', used) != std::string::npos)
                throw std::runtime_error("unexpected bytes after the end of the gzip data");
            return out;
        }
        if (status == Z_OK) continue;
        // Z_BUF_ERROR means inflate could make no progress. The output block is empty at every
        // call, so with all input used the stream must have stopped before its end marker.
        if (status == Z_BUF_ERROR && used == packed.size()) {
            inflateEnd(&stream);
            throw std::runtime_error("the gzip data ends early (truncated file?)");
        }
        if (status == Z_BUF_ERROR) continue;
        // What remains are real decoding errors. zlib may leave msg null, hence the fallback text.
        const std::string reason = stream.msg != nullptr ? stream.msg : "unknown error";
        inflateEnd(&stream);
        throw std::runtime_error("the gzip data is corrupt (" + reason + ")");
    }
}

// GML and XML are refused with a way out.
void refuse_unread(const std::string& text) {
    // Judges the text by its first line that is neither blank nor starts with '#': the loop either
    // throws on that line or returns after it. An edge list therefore pays for one line's tests
    // beyond the splitting.
    for (const std::string& line : lines_of(text)) {
        const size_t i = line.find_first_not_of(" \t\r\v\f");
        if (i == std::string::npos || line[i] == '#') continue;
        const std::string rest = line.substr(i);
        // An XML declaration alone does not tell which XML it is, so the first 64 KiB of the whole
        // text are searched for "<graphml" before the general XML message is used.
        if (rest.rfind("<graphml", 0) == 0 ||
            (rest.rfind("<?xml", 0) == 0 && text.substr(0, 65536).find("<graphml") != std::string::npos))
            throw std::runtime_error(
                "this is a GraphML file, which densest does not read; convert it to an edge list, for instance with "
                "NetworkX: nx.write_edgelist(nx.convert_node_labels_to_integers(nx.read_graphml('IN.graphml')), "
                "'OUT.txt', data=False)");
        if (rest.rfind("<?xml", 0) == 0)
            throw std::runtime_error(
                "this is an XML file, which densest does not read; convert it to an edge list (one 'u v' per line)");
        // The key ends at a blank or a '[', so "graph [" and "graph[" both give "graph". A comma
        // does not end it, so a column header such as "graph,size" is not taken for GML.
        const std::string key = rest.substr(0, rest.find_first_of(" \t\r\v\f["));
        if (key == "graph" || key == "Creator" || key == "Version")
            throw std::runtime_error(
                "this is a GML file, which densest does not read; convert it to an edge list of its labels with "
                "densest-gml-to-edges IN.gml OUT.csv (tools/gml_to_edges.py)");
        return;
    }
}

// ---- the graph -----------------------------------------------------------

// A weight as the rational it writes: digits * 10^-decimals.
struct plain_weight {
    // The text "1.50" is held as "15" with 1 decimal, and "1e3" as "1000" with 0. Trailing zeros
    // occur only when decimals is 0, so decimals is the smallest count that writes the value
    // exactly.
    std::string digits;  // no leading zero; empty for 0
    int decimals = 0;
};

// Reads a weight field by the README's rules, failing at `line` with the
// reader's message ("weight 'x' is negative; ...").
plain_weight weight_at(const std::string& field, int64_t line, const char* what = "weight") {
    // Does not return, since fail_at throws; the steps below rely on that. The message is built
    // from the whole field, sign and exponent included, not from the trimmed copy.
    const auto fail = [&](weight_status status) { fail_at(line, weight_problem(field, status, what)); };
    std::string s = field;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    // The sign is already gone, so "-nan" is not a number while "-inf" counts as negative.
    if (lower(s) == "nan") fail(weight_status::not_a_number);
    if (lower(s) == "inf" || lower(s) == "infinity") fail(negative ? weight_status::negative : weight_status::infinite);
    const size_t e = s.find_first_of("eE");
    const std::string mantissa = s.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        std::string power = s.substr(e + 1);
        bool down = false;
        if (!power.empty() && (power[0] == '+' || power[0] == '-')) {
            down = power[0] == '-';
            power.erase(0, 1);
        }
        if (power.empty() || power.find_first_not_of("0123456789") != std::string::npos) fail(weight_status::unreadable);
        // Leading zeros go first so that they do not count towards the length limit:
        // "1e0000000000005" has the exponent 5.
        const size_t first = power.find_first_not_of('0');
        power = first == std::string::npos ? "0" : power.substr(first);
        // A power of more than 9 digits is replaced by 10^9, which keeps std::stoll and the
        // arithmetic that follows within range.
        exponent = power.size() > 9 ? 1000000000 : std::stoll(power);
        if (down) exponent = -exponent;
    }
    const size_t point = mantissa.find('.');
    std::string digits = mantissa;
    if (point != std::string::npos) {
        digits.erase(point, 1);
        // Dropping the point makes the digits an integer, so the exponent falls by the number of
        // digits after it: "12.50" becomes "1250" with exponent -2. A second point stays in the
        // digits and is refused below.
        exponent -= static_cast<long long>(mantissa.size() - point - 1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) fail(weight_status::unreadable);
    // For a mantissa of zeros alone the search returns npos, and std::min turns that into erasing
    // the whole string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // Zeros at the end move into the exponent, so the precision test counts only decimals that
    // matter: "1.50" needs one, and a 1 followed by a point and thirty zeros needs none.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // Zero leaves before the sign and range tests, so "-0" and "0e99" both read as weight 0.
    if (digits.empty()) return {};
    if (negative) fail(weight_status::negative);
    if (exponent < -18) fail(weight_status::too_precise);
    if (exponent > 0) {
        // Bounds the append below. An exponent of 19 still passes here, but with at least one
        // digit it gives 20 digits, which the length test then refuses.
        if (exponent > 19) fail(weight_status::too_large);
        digits.append(static_cast<size_t>(exponent), '0');
        exponent = 0;
    }
    // The length is tested first because any 19 digits fit in 64 bits, so std::stoull cannot
    // throw. The limit is held against the digits, that is the weight in units of its own last
    // decimal; simplify checks the total again at the common scale.
    if (digits.size() > 19 || std::stoull(digits) > max_total_weight_units) fail(weight_status::too_large);
    return {digits, static_cast<int>(-exponent)};
}

// What each format's reader hands to simplify. Pairs may still contain self-loops, repeats and
// either order of the two ends, and their ids must lie in 0..n-1. When weighted is set, weights[k]
// belongs to pairs[k].
struct records {
    std::vector<std::pair<int64_t, int64_t>> pairs;  // dense ids
    bool weighted = false;
    std::vector<plain_weight> weights;  // weighted: one a pair
};

// 128 bits are needed because a weight of up to 19 digits may be scaled by up to 10^18 before it
// is checked, which reaches 37 digits. __extension__ keeps pedantic compilers quiet about the
// non-standard type.
__extension__ typedef unsigned __int128 big_units;

// Expresses a weight in units of 10^-decimals, where `decimals` must be at least the weight's own.
// "15" with 1 decimal, at 3 decimals, is multiplied by 10 twice and gives 1500.
big_units units_at(const plain_weight& w, int decimals) {
    big_units units = w.digits.empty() ? 0 : std::stoull(w.digits);
    for (int k = w.decimals; k < decimals; ++k) units *= 10;
    return units;
}

// The last step of every format: turns records into sorted neighbour lists, counts and integer
// weights. r.n must be set before the call, with every pair's ids below it. An input without
// vertices ends here with an error.
void simplify(reading& r, const records& input) {
    if (r.n == 0) throw std::runtime_error("the input holds no vertices");
    // Each pair is stored smaller id first, so (5,2) after (2,5) fails to insert and is counted as
    // repeated.
    std::set<std::pair<int64_t, int64_t>> edges;
    for (const auto& [u, v] : input.pairs) {
        if (u == v) ++r.self_loops;
        else if (!edges.insert({std::min(u, v), std::max(u, v)}).second) ++r.repeated_pairs;
    }
    r.m = static_cast<int64_t>(edges.size());
    // Each edge enters the lists of both its ends. The ascending order matters because readings
    // are compared list by list, element by element, and list_weights follows the same positions.
    r.lists.assign(static_cast<size_t>(r.n), {});
    for (const auto& [u, v] : edges) {
        r.lists[static_cast<size_t>(u)].push_back(static_cast<int32_t>(v));
        r.lists[static_cast<size_t>(v)].push_back(static_cast<int32_t>(u));
    }
    for (auto& list : r.lists) std::sort(list.begin(), list.end());
    // Leaves scale, list_weights and vertex_weights as they were, which is how an unweighted
    // reading looks to operator==.
    if (!input.weighted) return;
    // Weighted: one scale, the finest; repeated pairs add, self-loops
    // weigh their vertex.
    int decimals = 0;
    // The scale must be known before the first conversion. With the weights 0.5 and 0.125 it is 3
    // decimals, so they become 500 and 125 units and r.scale ends as 1000.
    for (const plain_weight& w : input.weights) decimals = std::max(decimals, w.decimals);
    big_units total = 0;
    std::map<std::pair<int64_t, int64_t>, big_units> sums;
    r.vertex_weights.assign(static_cast<size_t>(r.n), 0);
    for (size_t k = 0; k < input.pairs.size(); ++k) {
        const auto [u, v] = input.pairs[k];
        const big_units units = units_at(input.weights[k], decimals);
        total += units;
        // Checked after every addition, so the 128-bit total cannot run away. Each edge or vertex
        // sum is a part of the total, so it stays within the same limit and the casts to 64 bits
        // lose nothing.
        if (total > max_total_weight_units) throw std::runtime_error(total_weight_problem(decimals));
        // A self-loop leaves no edge in the lists, but its weight is kept on its vertex, loops at
        // the same vertex adding up.
        if (u == v) r.vertex_weights[static_cast<size_t>(u)] += static_cast<uint64_t>(units);
        else sums[{std::min(u, v), std::max(u, v)}] += units;
    }
    r.scale = 1;
    for (int k = 0; k < decimals; ++k) r.scale *= 10;
    // Builds a weight list in step with r.lists[u], so an edge's summed weight appears twice, once
    // at each end. The lookup orders the two ids the way the sums were keyed.
    for (int64_t u = 0; u < r.n; ++u) {
        std::vector<uint64_t> entry_weights;
        for (const int32_t v : r.lists[static_cast<size_t>(u)])
            entry_weights.push_back(static_cast<uint64_t>(sums[{std::min<int64_t>(u, v), std::max<int64_t>(u, v)}]));
        r.list_weights.push_back(entry_weights);
    }
}

// ---- native --------------------------------------------------------------

// "n m", exactly m lines of two ids below n, then one-field lines.
bool looks_native(const std::string& text) {
    // Comment lines are not skipped, so a text opening with '#' is not native. The caller has
    // already ruled out comma and semicolon files through native_delimiter.
    const std::vector<std::string> lines = lines_of(text);
    size_t k = 0;
    while (k < lines.size() && blank_fields(lines[k]).empty()) ++k;
    if (k == lines.size()) return false;
    std::vector<std::string> header = blank_fields(lines[k]);
    uint64_t n = 0;
    uint64_t m = 0;
    // Both counts must be plain digits below 2^64; a sign or a word here leaves the text to the
    // edge list reader.
    if (header.size() != 2 || number(header[0], n) != 0 || number(header[1], m) != 0) return false;
    uint64_t seen = 0;
    for (++k; k < lines.size(); ++k) {
        const std::vector<std::string> fields = blank_fields(lines[k]);
        if (fields.empty()) continue;
        uint64_t u = 0;
        uint64_t v = 0;
        // An id equal to n or above rules the format out. "3 2", "1 2", "2 3" is refused for its
        // id 3, and read_edge_list then takes "3 2" for a count line over ids 1..3.
        if (seen < m) {
            if (fields.size() != 2 || number(fields[0], u) != 0 || number(fields[1], v) != 0 || u >= n || v >= n)
                return false;
            ++seen;
        } else if (fields.size() != 1) {
            return false;
        }
    }
    // Too few edge lines also mean the text is not native, so a truncated native file is read as
    // an edge list under automatic detection.
    return seen == m;
}

// Through the solvers' own reader, which takes a descriptor.
void read_native(const std::string& input_text, reading& r) {
    // Line breaks are made uniform before the bytes are handed over, so that the reader behind the
    // descriptor numbers lines as lines_of does.
    const std::string text = lone_cr_as_crlf(input_text);
    // An anonymous file in memory stands in for an input file. Writing leaves the offset at the
    // end, so it is rewound before reading.
    const int fd = ::memfd_create("reference-native", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::logic_error("memfd");
    ::lseek(fd, 0, SEEK_SET);
    std::vector<double> loads;
    graph_input input;
    try {
        // A parse error must still close the descriptor; it is then rethrown unchanged so that
        // read() records the reader's own message.
        input = read_graph_input(fd, loads);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    r.format = "native";
    r.n = input.n;
    r.records = input.m;
    records all;
    // Only list entries with an even second member become records. simplify builds both directions
    // again from each pair, so one entry per edge is what it needs.
    for (int64_t u = 0; u < input.n; ++u)
        for (const list_entry& entry : list_of(input.graph, u))
            if (entry.second % 2 == 0) all.pairs.emplace_back(u, entry.first);
    // Every number below n becomes a vertex, with or without an edge, because the header fixes n.
    for (int64_t u = 0; u < r.n; ++u) r.vertices.push_back(std::to_string(u));
    simplify(r, all);
}

// Weighted: the header "n m" (read as the solvers read tokens: white space
// between them, each an optional sign and digits ending at any other byte),
// the rest of the header's line skipped, then m lines "u v w" (blank lines
// among them skipped), then reference lines. Vertex counts above 2^20,
// which the reader also holds against the input's size, are not modelled.
void read_weighted_native(const std::string& text, reading& r) {
    const char* const endpoint = "an edge endpoint";
    size_t i = 0;
    int64_t line = 1;
    // Counts a CR LF once, at its LF, and a lone CR as a break of its own, so that the numbering
    // agrees with lines_of.
    const auto is_break = [&](size_t at) {
        return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
    };
    int64_t counts[2] = {0, 0};
    // Reads n, then m, from the raw text rather than from split lines, because the two may stand
    // on different lines and a number ends at the first byte that is no digit. `line` moves on
    // with each break passed, so errors name the line of the token.
    for (int k = 0; k < 2; ++k) {
        const char* what = k == 0 ? "the vertex count n" : "the edge count m";
        while (i < text.size() && (text[i] == '\n' || blank(text[i]))) line += is_break(i++) ? 1 : 0;
        if (i == text.size()) fail_input_line(line, std::string("input ended where ") + what + " was expected");
        const bool negative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-') ++i;
        if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            fail_input_line(line, token_problem(text.data() + i, text.data() + text.size(), what));
        uint64_t value = 0;
        // The magnitude saturates just above 2^63.
        const uint64_t top = uint64_t{1} << 63;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
            // Once the value passes 2^63 it becomes 2^63 + 1 and stays there, because that is
            // above (top - digit) / 10 for every digit. The remaining digits are still consumed.
            value = value > (top - digit) / 10 ? top + 1 : value * 10 + digit;
        }
        const int64_t largest = k == 0 ? max_vertex_count : max_edge_count;
        // "-0" is accepted as 0; any other negative number is out of range, whatever its size.
        if (negative ? value != 0 : value > static_cast<uint64_t>(largest))
            fail_input_line(line, range_message(negative, value, what, largest, false));
        counts[k] = static_cast<int64_t>(value);
    }
    const int64_t n = counts[0];
    const int64_t m = counts[1];
    // A limit of this model, not a verdict on the input. read() catches it like other exceptions,
    // so it shows up as the reading's error text.
    if (n > (int64_t{1} << 20)) throw std::logic_error("vertex counts above 2^20 are not modelled");
    // The rest of the header's line.
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    if (i < text.size()) {
        // A CR LF is skipped as one break, which keeps `line` in step with the first string that
        // lines_of returns. If the text ends on the header's line, nothing is skipped and no lines
        // follow.
        i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        ++line;
    }
    records all;
    all.weighted = true;
    int64_t references = 0;
    const std::vector<std::string> lines = lines_of(text.substr(i));
    for (const std::string& at : lines) {
        const std::vector<std::string> fields = blank_fields(at);
        // The number of edges read so far decides what a line is: up to m edges first, reference
        // lines after them. Both kinds advance `line` at the end of the loop; blank lines among
        // the edges advance it on their own.
        if (static_cast<int64_t>(all.pairs.size()) < m) {
            if (fields.empty()) {
                ++line;
                continue;
            }
            if (fields.size() != 3) fail_input_line(line, "expected 'u v w', an edge and its weight");
            int64_t ids[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const std::string& field = fields[static_cast<size_t>(k)];
                // A field is never empty here, so its first byte exists. The sign is cut off for
                // number(), which takes digits alone; "-0" therefore names vertex 0, while a
                // leading '+' is refused.
                const bool negative = field[0] == '-';
                uint64_t id = 0;
                const int status = number(negative ? field.substr(1) : field, id);
                if (status == 1) fail_input_line(line, token_problem(field.data(), field.data() + field.size(), endpoint));
                // An id too large for 64 bits is given the largest value, so it fails the range
                // test below with either sign.
                if (status == 2) id = UINT64_MAX;
                // n == 0 is tested first because n - 1 would turn into the largest unsigned value
                // and let every id through.
                if (n == 0 || (negative ? id != 0 : id > static_cast<uint64_t>(n - 1)))
                    fail_input_line(line, range_message(negative, id, endpoint, n - 1, true));
                ids[k] = static_cast<int64_t>(id);
            }
            try {
                all.weights.push_back(weight_at(fields[2], line));
            } catch (const std::runtime_error& error) {
                throw std::runtime_error(std::string("input ") + error.what());  // the native messages' prefix
            }
            all.pairs.emplace_back(ids[0], ids[1]);
        } else {
            // At most n reference lines are taken. A blank line is not skipped in this part: it
            // counts against the limit and is checked like the others.
            if (references == n) fail_too_many_references(n, line);
            double value = 0.0;
            // The line is parsed just to find a fault; the value it holds is not kept.
            const std::optional<reference_fault> fault = reference_fault_of(at.c_str(), value);
            if (fault) fail_reference(*fault, line);
            ++references;
        }
        ++line;
    }
    if (static_cast<int64_t>(all.pairs.size()) < m) {
        // The line the input ended on: one after every line break.
        line = 1;
        for (size_t k = 0; k < text.size(); ++k) line += is_break(k) ? 1 : 0;
        fail_input_line(line, "input ended after " + std::to_string(all.pairs.size()) + " of " + std::to_string(m) +
                                  " edges");
    }
    r.format = "native";
    r.n = n;
    r.records = m;
    for (int64_t u = 0; u < n; ++u) r.vertices.push_back(std::to_string(u));
    // With m = 0 simplify must return before it sets a scale or weights, so that the reading looks
    // unweighted.
    all.weighted = m > 0;  // no edge line, no weights
    simplify(r, all);
}

// ---- edge lists ----------------------------------------------------------

// The delimiter byte, or 0 for runs of blanks.
char delimiter_of(field_delimiter d) {
    // Automatic also falls through to 0, so callers resolve that mode with sniffed_delimiter
    // before they call this.
    if (d == field_delimiter::comma) return ',';
    if (d == field_delimiter::tab) return '\t';
    if (d == field_delimiter::semicolon) return ';';
    return 0;
}

// The first 10 data lines ending within the first 64 KiB: a comma or a
// semicolon on more than half of them (the comma on a tie), else a tab on
// all of them, else blanks. Quoted text does not count.
char sniffed_delimiter(const std::string& text) {
    std::string window = text.substr(0, 65536);
    std::vector<std::string> lines = lines_of(window);
    // A last line cut off by the window is dropped, since its delimiter may lie beyond the cut.
    // The size test lets a shorter text keep a last line that has no break.
    if (text.size() >= 65536 && !window.empty() && window.back() != '\n' && window.back() != '\r' && !lines.empty())
        lines.pop_back();
    int sampled = 0;
    int with_comma = 0;
    int with_semicolon = 0;
    int with_tab = 0;
    for (const std::string& line : lines) {
        if (sampled == 10) break;
        // Comments and blank lines are passed over without using up the sample of 10.
        if (comment(line) || blank_fields(line).empty()) continue;
        ++sampled;
        std::string outside;  // the line without its quoted parts
        bool in_quotes = false;
        for (const char c : line) {
            // A doubled quote inside quoted text flips the state twice and so leaves it unchanged.
            // In the line "a,b" c with its first part quoted, the comma is inside and does not
            // count.
            if (c == '"') in_quotes = !in_quotes;
            else if (!in_quotes) outside += c;
        }
        with_comma += outside.find(',') != std::string::npos;
        with_semicolon += outside.find(';') != std::string::npos;
        with_tab += outside.find('\t') != std::string::npos;
    }
    // With 5 samples a comma on 3 of them wins, as 6 > 5; with 10 samples, 5 are not enough.
    // Without any sample both sides are 0 and the result falls through to blanks.
    if (2 * std::max(with_comma, with_semicolon) > sampled) return with_comma >= with_semicolon ? ',' : ';';
    if (sampled > 0 && with_tab == sampled) return '\t';
    return 0;
}

// The fields of one line; count equals fields.size(). A count of 0 marks a blank line, which
// read_edge_list skips.
struct split_line {
    std::vector<std::string> fields;  // every field
    size_t count = 0;
};

// A quoted field from line[i] (the opening quote); i ends after the closing one.
std::string quoted_field(const std::string& line, size_t& i, int64_t number_of_line) {
    std::string field;
    ++i;
    for (;;) {
        if (i == line.size()) fail_at(number_of_line, "a quoted field is not closed on its line");
        // A doubled quote stands for one quote character and must be tested before the closing
        // quote, or a""b in quotes would end after the a.
        if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
        } else if (line[i] == '"') {
            ++i;
            return field;
        } else {
            field += line[i++];
        }
    }
}

// Runs of blanks between fields.
split_line split_at_blank_runs(const std::string& line, int64_t number_of_line) {
    split_line out;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size()) return out;
        std::string field;
        // Quotes let a field hold blanks. The closing quote must be followed by a blank or the end
        // of the line, and an empty quoted field is kept as an empty field.
        if (line[i] == '"') {
            field = quoted_field(line, i, number_of_line);
            if (i < line.size() && !blank(line[i])) fail_at(number_of_line, "text after the closing quote of a field");
        } else {
            while (i < line.size() && !blank(line[i])) field += line[i++];
        }
        out.fields.push_back(field);
        ++out.count;
    }
}

// One delimiter byte between fields, blanks trimmed at the ends of each.
split_line split_at_delimiter(const std::string& line, char d, int64_t number_of_line) {
    split_line out;
    // A line of blanks counts as empty even when the delimiter is a tab, so a line of tabs alone
    // is skipped and not read as several empty fields.
    if (blank_fields(line).empty()) return out;
    // The delimiter itself is not trimmed. With a tab as delimiter, two tabs in a row therefore
    // enclose an empty field.
    const auto trimmable = [d](char c) { return c != d && blank(c); };
    size_t i = 0;
    for (;;) {
        while (i < line.size() && trimmable(line[i])) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            field = quoted_field(line, i, number_of_line);
            while (i < line.size() && trimmable(line[i])) ++i;
            if (i < line.size() && line[i] != d) fail_at(number_of_line, "text after the closing quote of a field");
        } else {
            while (i < line.size() && line[i] != d) field += line[i++];
            while (!field.empty() && trimmable(field.back())) field.pop_back();
        }
        out.fields.push_back(field);
        ++out.count;
        // The end is tested before stepping over the delimiter. For "a," the loop stops at the
        // comma, steps past it and runs once more, which adds an empty second field.
        if (i == line.size()) return out;
        ++i;  // the delimiter
    }
}

split_line split_edge_line(const std::string& line, char d, int64_t number_of_line) {
    return d == 0 ? split_at_blank_runs(line, number_of_line) : split_at_delimiter(line, d, number_of_line);
}

// Limits a record to between 2 and 16 fields. The message for a single field names the delimiter
// in use, since a wrong choice of delimiter shows up as one long field.
void check_field_count(size_t count, char d, int64_t line) {
    if (count == 1) {
        if (d == 0) fail_at(line, "expected two vertex ids, found one field");
        const std::string which = d == '\t' ? "a tab" : std::string("'") + d + "'";
        fail_at(line, "expected two fields separated by " + which + " (the file's delimiter, see --delimiter), found one");
    }
    // read_edge_list applies this limit to a skipped header line as well, while the lower limit is
    // waived for one under --header yes.
    if (count > 16)
        fail_at(line, std::to_string(count) +
                          " fields, more than the 16 an edge record may have (its two endpoints and up to 14 more "
                          "columns)");
}

// A weight: [sign] digits [. digits] or [sign] . digits, then [e [sign] digits].
bool weight_number(const std::string& field) {
    // Checks the form alone, not the range, and serves to tell a column name from a number;
    // weight_at reads the value. "5." and ".5" pass, "." and "1e" do not.
    size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    const size_t before = field.find_first_not_of("0123456789", i);
    size_t digits = (before == std::string::npos ? field.size() : before) - i;
    i += digits;
    if (i < field.size() && field[i] == '.') {
        const size_t after = field.find_first_not_of("0123456789", i + 1);
        const size_t fraction = (after == std::string::npos ? field.size() : after) - i - 1;
        digits += fraction;
        i += 1 + fraction;
    }
    // Digits on either side of the point are enough, but there must be one.
    if (digits == 0) return false;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
        const size_t stop = field.find_first_not_of("0123456789", i);
        const size_t exponent = (stop == std::string::npos ? field.size() : stop) - i;
        if (exponent == 0) return false;
        i += exponent;
    }
    return i == field.size();
}

// An id under --labels auto: digits, no leading zero, below 2^64.
bool auto_id(const std::string& field, uint64_t& value) {
    // "0" is an id, but "007" is a name, so "007" and "7" stay different vertices. A field with a
    // leading zero leaves `value` untouched.
    return !(field.size() > 1 && field[0] == '0') && number(field, value) == 0;
}

// Goes through the name one character at a time and stops at the first problem. An empty name can
// come from a delimiter with nothing before it or from an empty pair of quotes.
void check_name(const std::string& field, int64_t line) {
    const char* problem = nullptr;
    if (field.empty()) problem = "is empty";
    for (size_t i = 0; i < field.size() && problem == nullptr;) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        // Three bytes are enough to recognise U+2028 and U+2029, which UTF-8 writes as e2 80 a8
        // and e2 80 a9. substr shortens itself near the end of the name.
        const std::string rest = field.substr(i, 3);
        if (c < 0x20 || c == 0x7f) problem = "holds a control character";
        else if (c < 0x80) ++i;
        else if (utf8_sequence_length(field, i) == 0) problem = "is not UTF-8 text";
        // U+0080 to U+009F, the C1 controls (U+0085 the next line among them).
        else if (c == 0xc2 && static_cast<unsigned char>(field[i + 1]) < 0xa0) problem = "holds a control character";
        else if (rest == "\xe2\x80\xa8") problem = "holds a line separator";
        else if (rest == "\xe2\x80\xa9") problem = "holds a paragraph separator";
        else i += utf8_sequence_length(field, i);
    }
    if (problem != nullptr) fail_at(line, "vertex name " + shown(field) + " " + problem);
}

// Case, blanks, '_', '-' and '.' are dropped before the lookup, so "From_Node-ID" matches
// "fromnodeid". The caller requires both endpoint fields to match.
bool header_word(const std::string& field) {
    std::string key;
    for (const char c : field)
        if (c != '_' && c != '-' && c != '.' && c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::set<std::string> words = {
        "source", "target", "src",   "dst",   "dest",  "destination", "from", "to",       "fromnodeid",
        "tonodeid", "fromnode", "tonode", "node1", "node2", "nodea", "nodeb",  "id1",  "id2", "sourceid",
        "targetid", "head", "tail", "vertex1", "vertex2"};
    return words.count(key) > 0;
}

// One data line. value[e] means something only where id[e] is true; under names no id is set, so
// the text is used. All fields are kept because the first line's weight and header tests come
// after the other lines are read.
struct edge_record {
    std::string text[2];
    bool id[2];
    uint64_t value[2];
    std::vector<std::string> fields;
};

// These words end up in reading::delimiter and are compared with what delimiter_name gives in
// describe, so the two must spell them alike.
const char* delimiter_text(char d) { return d == ',' ? "," : d == '\t' ? "tab" : d == ';' ? ";" : "blank"; }

// Only blanks and tabs separate a native file's numbers.
bool native_delimiter(const std::string& text, field_delimiter given) {
    // Lets read() keep a comma or semicolon file away from looks_native. A delimiter that was
    // given is used as it is, without sniffing.
    const char d = given == field_delimiter::automatic ? sniffed_delimiter(text) : delimiter_of(given);
    return d == 0 || d == '\t';
}

// Weighted: the weight of an edge list's record in field `field`.
struct weighting {
    // The field index counts from 0, so the default 2 is the third column. Messages add 1.
    bool weighted = false;
    size_t field = 2;
};

// Requires the field to exist before weight_at reads it. A line may have the two fields that
// check_field_count asks for and still be too short for its weight.
plain_weight record_weight(const std::vector<std::string>& fields, size_t field, int64_t line) {
    if (fields.size() <= field)
        fail_at(line, "expected a weight in field " + std::to_string(field + 1) + ", found " +
                          std::to_string(fields.size()) + " fields");
    return weight_at(fields[field], line);
}

// Works in three stages: every line is split and checked, with the first data line held apart;
// then that line is judged to be a header, a count line or a record, which needs all the others;
// last, vertices are numbered and simplify is called. Errors on later lines thus come before the
// final judgement of the first.
void read_edge_list(const std::string& text, bool count_line, label_mode labels, field_delimiter given,
                    header_mode header, const weighting& weighting_of, reading& r) {
    r.format = "edge list";
    const char d = given == field_delimiter::automatic ? sniffed_delimiter(text) : delimiter_of(given);
    r.delimiter = delimiter_text(d);
    const std::vector<std::string> lines = lines_of(text);
    bool have_first = false;
    edge_record first{};
    size_t first_count = 0;
    int64_t first_line = 0;
    std::vector<edge_record> rest;
    std::vector<plain_weight> rest_weights;
    // The weight column is not an extra one, so a weighted record has extra fields from the fourth
    // on, an unweighted one from the third.
    const size_t extra_after = weighting_of.weighted ? 3 : 2;
    for (size_t k = 0; k < lines.size(); ++k) {
        const int64_t line = static_cast<int64_t>(k) + 1;
        if (comment(lines[k])) {
            ++r.comment_lines;
            continue;
        }
        const split_line split = split_edge_line(lines[k], d, line);
        if (split.count == 0) continue;
        // Stands before the header step so that an overlong header line fails too.
        if (split.count > 16) check_field_count(split.count, d, line);
        // Under --header yes the first data line is dropped unread: neither its number of fields
        // (up to 16) nor its names are checked.
        if (!have_first && header == header_mode::yes) {
            have_first = true;
            r.header_line_skipped = true;
            first.fields = split.fields;
            continue;
        }
        check_field_count(split.count, d, line);
        edge_record record{};
        record.fields = split.fields;
        for (size_t e = 0; e < 2; ++e) {
            record.text[e] = split.fields[e];
            record.id[e] = false;
            // Numeric mode lets leading zeros through, so "007" and "7" become the same vertex 7;
            // automatic mode makes the first of them a name.
            if (labels == label_mode::numeric) record.id[e] = number(record.text[e], record.value[e]) == 0;
            if (labels == label_mode::automatic) record.id[e] = auto_id(record.text[e], record.value[e]);
        }
        if (!have_first) {
            have_first = true;
            first = record;
            first_count = split.count;
            first_line = line;
            if (labels == label_mode::numeric) {
                // Two words above numeric data are column names. One word beside a number is an
                // error instead, and so are two words under --header no; the id_or_fail calls
                // below raise it.
                if (!record.id[0] && !record.id[1] && header == header_mode::automatic) {
                    r.header_line_skipped = true;
                } else {
                    for (size_t e = 0; e < 2; ++e) id_or_fail(record.text[e], line, "vertex id");
                }
            } else {
                // The names are checked although the line may still turn out to be a header, so a
                // bad name fails here before any later line is looked at.
                for (size_t e = 0; e < 2; ++e)
                    if (!record.id[e]) check_name(record.text[e], line);
            }
            // A first line that is a record whatever follows (an integer
            // id, or --header no; two fields may be a count line): its
            // weight is read here, in the order of the file.
            uint64_t unused = 0;
            const bool id_field = labels == label_mode::numeric ? !r.header_line_skipped
                                                                : auto_id(record.text[0], unused) ||
                                                                      auto_id(record.text[1], unused);
            // The weight is dropped here; the call is made for its error alone. A line of two
            // fields is left out because it may be a count line, which has no weight. The value is
            // read again once the line is known to be a record.
            if (weighting_of.weighted && (header == header_mode::no || (id_field && split.count != 2)))
                record_weight(split.fields, weighting_of.field, line);
            continue;
        }
        for (size_t e = 0; e < 2; ++e) {
            if (labels == label_mode::numeric) id_or_fail(record.text[e], line, "vertex id");
            else if (!record.id[e]) check_name(record.text[e], line);
        }
        // Pushed together with `rest`, so the two vectors keep the same index.
        if (weighting_of.weighted) rest_weights.push_back(record_weight(split.fields, weighting_of.field, line));
        r.extra_field_records += split.count > extra_after ? 1 : 0;
        rest.push_back(record);
    }
    // Under numeric labels this stays false, because any field that is no id has already thrown.
    bool rest_named = labels == label_mode::names;
    for (const edge_record& record : rest) rest_named = rest_named || !record.id[0] || !record.id[1];
    // The first line under --header auto (labels other than numeric, where
    // words alone were column names): never when a field is an integer id;
    // words above ids, the usual column names, a third column that is a
    // number on all other lines having it but not here, or names that no
    // other record has.
    if (have_first && !r.header_line_skipped && header == header_mode::automatic && labels != label_mode::numeric) {
        uint64_t ignored = 0;
        const bool has_id = auto_id(first.text[0], ignored) || auto_id(first.text[1], ignored);
        bool weights = false;
        bool other_thirds = false;
        std::set<std::string> endpoints;
        for (const edge_record& record : rest) {
            // Picks which of the two flags to set: one for a third column that reads as a number,
            // the other for one that does not. A single non-number below makes the third column
            // useless as evidence of a header.
            if (record.fields.size() > 2) (weight_number(record.fields[2]) ? weights : other_thirds) = true;
            endpoints.insert(record.text[0]);
            endpoints.insert(record.text[1]);
        }
        // The first line has a word while all others are ids, as in "user item" above "1 2" and "3
        // 4".
        const bool above_ids = labels == label_mode::automatic && !rest_named && !rest.empty();
        const bool usual = header_word(first.text[0]) && header_word(first.text[1]);
        const bool weight_name = first.fields.size() > 2 && weights && !other_thirds && !weight_number(first.fields[2]);
        // Neither name occurs in another record: "person friend" above "ann bob" and "bob cy" is
        // dropped. A lone line is kept as a record by this rule, since there is nothing to compare
        // it with.
        const bool unseen = !rest.empty() && endpoints.count(first.text[0]) == 0 && endpoints.count(first.text[1]) == 0;
        if (!has_id && (above_ids || usual || weight_name || unseen)) r.header_line_skipped = true;
    }
    if (r.header_line_skipped) r.first_line_fields = first.fields;
    const bool first_is_record = have_first && !r.header_line_skipped;
    // One name anywhere makes all vertices names, ids included. They are then keyed by their text,
    // so "10" sorts before "9".
    const bool named = rest_named || (first_is_record && (!first.id[0] || !first.id[1]));
    // A count line "N M": M records follow, whose ids are 0..N-1, or 1..N,
    // or N ids of any values from 1 up.
    if (first_is_record && !named && count_line && header == header_mode::automatic && first_count == 2 &&
        first.value[1] == rest.size()) {
        // The distinct ids in ascending order: the first shows whether numbering starts at 0, the
        // last is the largest.
        std::set<uint64_t> ids;
        for (const edge_record& record : rest) ids.insert({record.value[0], record.value[1]});
        const uint64_t n = first.value[0];
        // "N 0" with no records fits at once. The graph then has no vertices, and simplify reports
        // that.
        bool fits = ids.empty();
        if (!ids.empty() && *ids.begin() == 0) fits = *ids.rbegin() < n;
        // "3 2" above "10 20" and "20 30" fits by the second rule: the largest id 30 is above 3,
        // but there are 3 distinct ids.
        if (!ids.empty() && *ids.begin() > 0) fits = *ids.rbegin() <= n || ids.size() == n;
        if (fits) {
            r.count_header_skipped = true;
            r.first_line_fields = first.fields;
        }
    }
    // The first line goes to the end, after the others, and so does its weight, which keeps
    // records and weights in step. Vertex ids do not depend on this order because the maps below
    // sort by key.
    std::vector<edge_record> all = rest;
    if (first_is_record && !r.count_header_skipped) {
        if (weighting_of.weighted) rest_weights.push_back(record_weight(first.fields, weighting_of.field, first_line));
        all.push_back(first);
        r.extra_field_records += first_count > extra_after ? 1 : 0;
    }
    r.records = static_cast<int64_t>(all.size());
    r.names = named;
    // Ascending ids, or names in byte order.
    std::map<std::string, int64_t> by_name;
    std::map<uint64_t, int64_t> by_id;
    for (const edge_record& record : all)
        for (size_t e = 0; e < 2; ++e) {
            // The first pass only enters the keys; the zeros are overwritten below, when the map
            // is walked in order. Numbers given during this loop would follow the file's order
            // instead.
            if (named) by_name[record.text[e]] = 0;
            else by_id[record.value[e]] = 0;
        }
    // Ids are dealt out in key order, so vertices[id] is the name of vertex id. Only one of the
    // two maps holds anything, and the other loop does nothing.
    for (auto& [name, id] : by_name) {
        id = static_cast<int64_t>(r.vertices.size());
        r.vertices.push_back(name);
    }
    for (auto& [value, id] : by_id) {
        id = static_cast<int64_t>(r.vertices.size());
        r.vertices.push_back(std::to_string(value));
    }
    records pairs;
    for (const edge_record& record : all)
        pairs.pairs.emplace_back(named ? by_name[record.text[0]] : by_id[record.value[0]],
                                 named ? by_name[record.text[1]] : by_id[record.value[1]]);
    pairs.weighted = weighting_of.weighted;
    pairs.weights = rest_weights;
    r.n = static_cast<int64_t>(r.vertices.size());
    simplify(r, pairs);
}

// ---- Matrix Market -------------------------------------------------------

void read_matrix_market(const std::string& text, bool weighted, reading& r) {
    // Matrix rows and columns are one set of vertices, and each entry is an edge between its row
    // and its column. The banner must be the very first line; after it, comments and blank lines
    // may stand anywhere.
    r.format = "Matrix Market";
    const std::vector<std::string> lines = lines_of(text);
    const std::string banner = "expected the banner '%%MatrixMarket matrix coordinate FIELD SYMMETRY'";
    if (lines.empty()) fail_at(1, banner);
    const std::vector<std::string> head = blank_fields(lines[0]);
    if (head.size() != 5 || lower(head[0]) != "%%matrixmarket" || lower(head[1]) != "matrix") fail_at(1, banner);
    if (lower(head[2]) != "coordinate")
        fail_at(1, "only coordinate Matrix Market files hold a graph, not " + shown(head[2]));
    const std::set<std::string> fields = {"pattern", "real", "double", "integer", "complex"};
    // The symmetry word is checked but does not change the reading. (2,5) and (5,2) in a general
    // matrix meet in simplify as one edge and a repeated pair, and their weights add.
    const std::set<std::string> symmetries = {"general", "symmetric", "skew-symmetric", "hermitian"};
    if (fields.count(lower(head[3])) == 0) fail_at(1, "unknown Matrix Market field " + shown(head[3]));
    if (symmetries.count(lower(head[4])) == 0) fail_at(1, "unknown Matrix Market symmetry " + shown(head[4]));
    if (weighted && lower(head[3]) == "pattern")
        fail_at(1, "a pattern Matrix Market file holds no values to weigh its edges with; read it without --weighted");
    if (weighted && lower(head[3]) == "complex") fail_at(1, "a complex Matrix Market file's values are no weights");
    const bool integer = lower(head[3]) == "integer";
    std::vector<plain_weight> values;
    size_t k = 1;
    uint64_t rows = 0;
    uint64_t entries = 0;
    // Looks for the first line that is neither comment nor blank. `k` stays on it after the break,
    // and the loop over the entries starts one line further on.
    for (;; ++k) {
        if (k == lines.size())
            fail_at(static_cast<int64_t>(lines.size()) + 1, "the size line 'ROWS COLUMNS ENTRIES' is missing");
        if (comment(lines[k]) || blank_fields(lines[k]).empty()) continue;
        const std::vector<std::string> size = blank_fields(lines[k]);
        const int64_t line = static_cast<int64_t>(k) + 1;
        if (size.size() != 3) fail_at(line, "expected the size line 'ROWS COLUMNS ENTRIES'");
        rows = id_or_fail(size[0], line, "row count");
        const uint64_t columns = id_or_fail(size[1], line, "column count");
        entries = id_or_fail(size[2], line, "entry count");
        if (rows != columns)
            fail_at(line, "the matrix is " + std::to_string(rows) + " x " + std::to_string(columns) +
                              "; a graph needs a square one");
        break;
    }
    std::vector<std::pair<uint64_t, uint64_t>> found;
    for (++k; k < lines.size(); ++k) {
        const int64_t line = static_cast<int64_t>(k) + 1;
        if (comment(lines[k])) continue;
        const std::vector<std::string> entry = blank_fields(lines[k]);
        if (entry.empty()) continue;
        if (entry.size() < 2) fail_at(line, "expected a row and a column index");
        // Tested before the entry is read, so a surplus line is reported as such even when its
        // indices are bad too.
        if (found.size() == entries)
            fail_at(line, "more entries than the " + std::to_string(entries) + " the size line gives");
        uint64_t index[2];
        for (size_t e = 0; e < 2; ++e) {
            const char* what = e == 0 ? "row index" : "column index";
            index[e] = id_or_fail(entry[e], line, what);
            // Indices count from 1, so 0 is refused. The numbers are kept as they are for the
            // vertex names.
            if (index[e] < 1 || index[e] > rows)
                fail_at(line, std::string(what) + " " + std::to_string(index[e]) + " is outside 1.." +
                                  std::to_string(rows));
        }
        if (weighted) {
            if (entry.size() < 3) fail_at(line, "expected a value after the row and column index");
            values.push_back(weight_at(entry[2], line, "value"));
            // weight_at drops trailing zeros, so "2.0" passes as an integer and "2.5" does not.
            if (integer && values.back().decimals > 0)
                fail_at(line, "value " + shown(entry[2]) + " is no integer, as the banner's field 'integer' says");
        }
        // When read unweighted, a file with a value column has that column counted here as an
        // extra field.
        r.extra_field_records += entry.size() > (weighted ? 3 : 2) ? 1 : 0;
        found.emplace_back(index[0], index[1]);
    }
    const int64_t last = static_cast<int64_t>(lines.size());
    if (found.size() != entries)
        fail_at(last, "the size line gives " + std::to_string(entries) + " entries, the file holds " +
                          std::to_string(found.size()));
    if (found.empty()) fail_at(last, "the matrix has no entries, so the graph has no vertex");
    std::map<uint64_t, int64_t> dense;
    // Only rows and columns that occur become vertices. A 100 x 100 matrix with the single entry
    // (3,7) gives two vertices, "3" as 0 and "7" as 1.
    for (const auto& [i, j] : found) dense[i] = dense[j] = 0;
    for (auto& [row, id] : dense) {
        id = static_cast<int64_t>(r.vertices.size());
        r.vertices.push_back(std::to_string(row));
    }
    records pairs;
    for (const auto& [i, j] : found) pairs.pairs.emplace_back(dense[i], dense[j]);
    pairs.weighted = weighted;
    pairs.weights = values;
    r.records = static_cast<int64_t>(found.size());
    r.n = static_cast<int64_t>(r.vertices.size());
    simplify(r, pairs);
}

// ---- bin32 ---------------------------------------------------------------

// bin32, or with `weighted` bin32w: 12-byte records, a 32-bit weight after the ids.
void read_bin32(const std::string& bytes, bool weighted, reading& r) {
    r.format = weighted ? "bin32w" : "bin32";
    const size_t size = weighted ? 12 : 8;
    // Checked before the loop, which reads whole records and would otherwise ignore a cut-off one
    // at the end.
    if (bytes.size() % size != 0) {
        if (weighted)
            throw std::runtime_error("the bin32w input holds " + std::to_string(bytes.size()) +
                                     " bytes, which is not a whole number of 12-byte records (two 32-bit ids and a "
                                     "32-bit weight each)");
        throw std::runtime_error("the bin32 input holds " + std::to_string(bytes.size()) +
                                 " bytes, which is not a whole number of 8-byte records (two 32-bit ids each)");
    }
    // Puts four bytes together with the lowest first, whatever the byte order of the machine: 01
    // 02 00 00 gives 1 + 2 * 256 = 513.
    const auto word = [&bytes](size_t at) {
        uint64_t value = 0;
        for (size_t b = 0; b < 4; ++b) value |= uint64_t{static_cast<unsigned char>(bytes[at + b])} << (8 * b);
        return value;
    };
    records pairs;
    pairs.weighted = weighted;
    int64_t largest = -1;
    for (size_t k = 0; k < bytes.size() / size; ++k) {
        int64_t id[2];
        // Weight 0 is stored as empty digits, the form plain_weight asks for. There are no
        // decimals, so simplify ends with the scale 1.
        if (weighted) pairs.weights.push_back({word(size * k + 8) == 0 ? "" : std::to_string(word(size * k + 8)), 0});
        for (size_t e = 0; e < 2; ++e) {
            const uint64_t value = word(size * k + 4 * e);
            // With this limit the vertex count, at most the largest id + 1, is no more than 2^31 -
            // 1, and the casts to int32_t in simplify hold every id.
            if (value > 2147483646)
                throw std::runtime_error("record " + std::to_string(k + 1) + " (byte " + std::to_string(size * k) +
                                         "): vertex id " + std::to_string(value) +
                                         " is above 2147483646, the largest id a vertex can have");
            id[e] = static_cast<int64_t>(value);
            largest = std::max(largest, id[e]);
        }
        pairs.pairs.emplace_back(id[0], id[1]);
    }
    r.records = static_cast<int64_t>(pairs.pairs.size());
    // Dense ids (the largest below the record ends + 1024): vertex u is id
    // u. Sparser: the ids that occur, ascending.
    if (largest < 2 * r.records + 1024) {
        // Ids that do not occur still become vertices here. With 3 records the bound is 2 * 3 +
        // 1024 = 1030: a largest id of 1029 gives 1030 vertices, while 1030 takes the other
        // branch. Empty input gives n = 0, which simplify refuses.
        r.n = largest + 1;
        for (int64_t u = 0; u < r.n; ++u) r.vertices.push_back(std::to_string(u));
    } else {
        std::map<int64_t, int64_t> dense;
        for (const auto& [u, v] : pairs.pairs) dense[u] = dense[v] = 0;
        for (auto& [id, number] : dense) {
            number = static_cast<int64_t>(r.vertices.size());
            r.vertices.push_back(std::to_string(id));
        }
        // Rewrites the pairs in place from file ids to dense ones, as simplify needs them below
        // r.n. The names in r.vertices keep the file's ids.
        for (auto& [u, v] : pairs.pairs) {
            u = dense[u];
            v = dense[v];
        }
        r.n = static_cast<int64_t>(r.vertices.size());
    }
    simplify(r, pairs);
}

}  // namespace

// Two failed readings are equal when their error texts are, and the other fields are then ignored,
// gzip included. A field added here needs a line in difference() as well, or that would return ""
// for readings that differ.
bool reading::operator==(const reading& o) const {
    return error == o.error && (!error.empty() ||
                                (format == o.format && gzip == o.gzip && n == o.n && m == o.m && lists == o.lists &&
                                 vertices == o.vertices && names == o.names && records == o.records &&
                                 self_loops == o.self_loops && repeated_pairs == o.repeated_pairs &&
                                 comment_lines == o.comment_lines && extra_field_records == o.extra_field_records &&
                                 count_header_skipped == o.count_header_skipped &&
                                 header_line_skipped == o.header_line_skipped && delimiter == o.delimiter &&
                                 first_line_fields == o.first_line_fields && scale == o.scale &&
                                 list_weights == o.list_weights && vertex_weights == o.vertex_weights));
}

// Runs the steps in a fixed order: unpack gzip, drop a byte order mark, refuse XML and GML, settle
// the format, then call its reader. Each step looks at the bytes the one before has left. Failures
// do not leave as exceptions but as the error of the result.
reading read(const std::string& bytes, input_format format, label_mode labels, field_delimiter delimiter,
             header_mode header, bool weighted, size_t weight_field) {
    const weighting weights{weighted, weight_field};
    reading r;
    try {
        std::string text = bytes;
        const bool binary = format == input_format::bin32 || format == input_format::bin32w;
        // Binary input is not tested for gzip, since its first record may begin with the same two
        // bytes.
        if (!binary && text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f &&
            static_cast<unsigned char>(text[1]) == 0x8b) {
            r.gzip = true;
            text = inflate_all(text);
        }
        if (binary) {
            read_bin32(text, format == input_format::bin32w, r);
            return r;
        }
        // A UTF-8 byte order mark would otherwise stick to the first field and hide the Matrix
        // Market banner, a comment sign or a leading number.
        if (text.rfind("\xef\xbb\xbf", 0) == 0) text.erase(0, 3);
        if (format == input_format::automatic || format == input_format::edge_list || format == input_format::snap)
            refuse_unread(text);
        if (format == input_format::automatic) {
            // Native is considered only without weights and with labels and header options that
            // leave numbers alone, since that format has neither names nor a header of words. 14
            // is the length of the banner's first word.
            if (lower(text.substr(0, 14)) == "%%matrixmarket") format = input_format::matrix_market;
            else if (!weighted && labels != label_mode::names && header == header_mode::automatic &&
                     native_delimiter(text, delimiter) && looks_native(text))
                format = input_format::native;
            else return read_edge_list(text, true, labels, delimiter, header, weights, r), r;
        }
        // `format` is now the one given or the one chosen above. A count line is looked for under
        // snap and under automatic detection, but not when an edge list was asked for by name.
        if (format == input_format::native && weighted) read_weighted_native(text, r);
        else if (format == input_format::native) read_native(text, r);
        else if (format == input_format::matrix_market) read_matrix_market(text, weighted, r);
        else read_edge_list(text, format == input_format::snap, labels, delimiter, header, weights, r);
    } catch (const std::exception& error) {
        // Fields filled before the failure are thrown away so that no half-read graph is left; the
        // gzip flag alone is carried over.
        const bool gzip = r.gzip;
        r = reading{};
        r.gzip = gzip;
        r.error = error.what();
    }
    return r;
}

// Brings a graph from load_graph into the same form that read() builds, so that both can be
// compared field by field.
reading describe(const loaded_graph& graph) {
    reading r;
    r.format = format_description(graph.format);
    r.gzip = graph.gzip;
    r.n = graph.n;
    r.m = graph.m;
    r.names = !graph.names.empty();
    for (int64_t u = 0; u < graph.n; ++u) {
        // The neighbours of all vertices lie in one array, and those of u run from offsets[u] up
        // to, not including, offsets[u + 1]. They are copied in stored order, so an unsorted list
        // shows up as a difference.
        const auto begin = graph.graph.neighbours.begin() + graph.graph.offsets[static_cast<size_t>(u)];
        const auto end = graph.graph.neighbours.begin() + graph.graph.offsets[static_cast<size_t>(u) + 1];
        r.lists.emplace_back(begin, end);
        r.vertices.push_back(vertex_text(graph, u));
    }
    // Setting an error makes the reading unequal to any successful one, even if all lists agree.
    if (vertex_count(graph.graph) != graph.n || edge_count(graph.graph) != graph.m) r.error = "inconsistent graph";
    const conversion_counts& c = graph.counts;
    r.records = c.records;
    r.self_loops = c.self_loops;
    r.repeated_pairs = c.repeated_pairs;
    r.comment_lines = c.comment_lines;
    r.extra_field_records = c.extra_field_records;
    r.count_header_skipped = c.count_header_skipped;
    r.header_line_skipped = c.header_line_skipped;
    // The field is filled for edge lists alone, as in read(), where read_edge_list is the one
    // reader that sets it.
    if (graph.format == input_format::edge_list) r.delimiter = delimiter_name(graph.delimiter);
    r.first_line_fields = graph.first_line_fields;
    if (weighted(graph.weights)) {
        r.scale = graph.weights.scale;
        for (int64_t u = 0; u < graph.n; ++u) {
            std::vector<uint64_t> entry_weights;
            // Weights are looked up by the entry's place in the neighbour array, so entry_weights
            // lines up with lists[u].
            for (int64_t e = graph.graph.offsets[static_cast<size_t>(u)]; e < graph.graph.offsets[static_cast<size_t>(u) + 1]; ++e)
                entry_weights.push_back(edge_weight(graph.weights, static_cast<size_t>(e)));
            r.list_weights.push_back(entry_weights);
            r.vertex_weights.push_back(vertex_weight(graph.weights, static_cast<size_t>(u)));
        }
    }
    return r;
}

// Loads the same bytes through a pipe or through a file in memory, so that the loader can be run
// on a descriptor that cannot seek and on one that can. Errors of load_graph become the reading's
// error; failures to set up the descriptor are thrown to the caller.
reading load(const std::string& bytes, const read_options& options, bool through_pipe) {
    int fd = -1;
    int pipe_ends[2] = {-1, -1};
    std::thread writer;
    if (through_pipe) {
        if (::pipe(pipe_ends) != 0) throw std::logic_error("pipe");
        fd = pipe_ends[0];
        // A pipe holds a limited amount, so writing a large input before load_graph starts to read
        // would block for good. The lambda refers to locals of this function, which is why the
        // thread is joined before the return.
        writer = std::thread([&] {
            size_t done = 0;
            while (done < bytes.size()) {
                // A write to a pipe may take part of the bytes, so the loop goes on from `done`.
                // After it the write end is closed, without which the reader would not see the end
                // of the input.
                const ssize_t put = ::write(pipe_ends[1], bytes.data() + done, bytes.size() - done);
                if (put < 0 && errno == EINTR) continue;
                if (put <= 0) break;  // the reader stopped early
                done += static_cast<size_t>(put);
            }
            ::close(pipe_ends[1]);
        });
    } else {
        // The whole input is written at once and the offset set back to 0, so no second thread is
        // needed.
        fd = ::memfd_create("parallel-reader-input", MFD_CLOEXEC);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::logic_error("memfd");
        ::lseek(fd, 0, SEEK_SET);
    }
    reading r;
    try {
        r = describe(load_graph(fd, options));
    } catch (const std::exception& error) {
        r = reading{};
        r.error = error.what();
    }
    ::close(fd);
    // The read end is closed before the join. If loading stopped early, the writer may be blocked
    // on a full pipe, and closing wakes it; joining first could wait forever. Without a pipe there
    // is no thread to join.
    if (writer.joinable()) writer.join();
    return r;
}

// Names the first field in which two readings differ, or returns "" when they are equal. It covers
// the fields of operator==, with the error first, because the rest means nothing after a failure.
std::string difference(const reading& a, const reading& b) {
    if (a.error != b.error) return "error '" + a.error + "' vs '" + b.error + "'";
    // Both failed with the same text, which counts as agreement.
    if (!a.error.empty()) return "";
    if (a.format != b.format) return "format " + a.format + " vs " + b.format;
    if (a.gzip != b.gzip) return "gzip differs";
    if (a.n != b.n || a.m != b.m)
        return "n, m " + std::to_string(a.n) + ", " + std::to_string(a.m) + " vs " + std::to_string(b.n) + ", " +
               std::to_string(b.m);
    // Vertex names are compared before the lists, since lists of dense ids can be matched only if
    // the ids stand for the same vertices.
    if (a.vertices != b.vertices) return "vertex names differ";
    if (a.lists != b.lists) return "lists differ";
    if (a.names != b.names) return "names flag differs";
    if (a.records != b.records) return "records " + std::to_string(a.records) + " vs " + std::to_string(b.records);
    if (a.self_loops != b.self_loops || a.repeated_pairs != b.repeated_pairs) return "dropped counts differ";
    if (a.comment_lines != b.comment_lines) return "comment lines differ";
    if (a.extra_field_records != b.extra_field_records)
        return "extra-field records " + std::to_string(a.extra_field_records) + " vs " +
               std::to_string(b.extra_field_records);
    if (a.count_header_skipped != b.count_header_skipped) return "count header differs";
    if (a.header_line_skipped != b.header_line_skipped) return "header line differs";
    if (a.delimiter != b.delimiter) return "delimiter " + a.delimiter + " vs " + b.delimiter;
    if (a.first_line_fields != b.first_line_fields) return "first line's fields differ";
    if (a.scale != b.scale) return "scale " + std::to_string(a.scale) + " vs " + std::to_string(b.scale);
    if (a.list_weights != b.list_weights) return "edge weights differ";
    if (a.vertex_weights != b.vertex_weights) return "vertex weights differ";
    return "";
}

}  // namespace serial_reference
