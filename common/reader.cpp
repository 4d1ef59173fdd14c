// The input reader: large blocks from the raw descriptor and a hand-written
// tokenizer, so that a graph of many millions of edges is parsed at close to
// memory speed.
#include "reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr size_t block_size = size_t{4} << 20;

struct byte_source {
    int fd;
    std::unique_ptr<char[]> block;  // block_size bytes, left uninitialised
    const char* pos = nullptr;
    const char* end = nullptr;
    bool at_eof = false;
    int64_t line = 1;  // line number of the byte at pos
};

[[noreturn]] void fail(int64_t line, const std::string& what) {
    throw std::runtime_error("input line " + std::to_string(line) + ": " + what);
}

// Loads the next block; false at the end of input.
bool refill(byte_source& src) {
    if (src.at_eof) return false;
    for (;;) {
        const ssize_t got = ::read(src.fd, src.block.get(), block_size);
        if (got > 0) {
            src.pos = src.block.get();
            src.end = src.pos + got;
            return true;
        }
        if (got == 0) {
            src.at_eof = true;
            src.pos = src.end = src.block.get();
            return false;
        }
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
    }
}

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Skips white space (blanks and line breaks); false at the end of input.
inline bool skip_white_space(byte_source& src) {
    for (;;) {
        while (src.pos < src.end) {
            const char c = *src.pos;
            if (c == '\n') {
                ++src.line;
            } else if (!is_blank(c)) {
                return true;
            }
            ++src.pos;
        }
        if (!refill(src)) return false;
    }
}

inline bool ensure_byte(byte_source& src) { return src.pos < src.end || refill(src); }

std::string describe_byte(char c) {
    if (c >= 0x21 && c <= 0x7e) return std::string("'") + c + "'";
    static const char hex[] = "0123456789abcdef";
    const auto u = static_cast<unsigned char>(c);
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

// Reads one integer token in [lo, hi]. `what` names the token in messages.
int64_t read_integer(byte_source& src, int64_t lo, int64_t hi, const char* what) {
    if (!skip_white_space(src)) fail(src.line, std::string("input ended where ") + what + " was expected");
    const int64_t line = src.line;
    bool negative = false;
    const char first = *src.pos;
    if (first == '+' || first == '-') {
        negative = first == '-';
        ++src.pos;
        if (!ensure_byte(src)) fail(line, std::string("input ended inside ") + what);
    }
    if (!is_digit(*src.pos))
        fail(line, std::string("expected ") + what + " (an integer), found " + describe_byte(*src.pos));

    // Accumulate the magnitude, saturating once it cannot fit any limit.
    constexpr uint64_t saturated = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    for (;;) {
        while (src.pos < src.end && is_digit(*src.pos)) {
            const uint64_t d = static_cast<uint64_t>(*src.pos - '0');
            magnitude = magnitude > (saturated - d) / 10 ? saturated + 1 : magnitude * 10 + d;
            ++src.pos;
        }
        if (src.pos < src.end || !refill(src)) break;
    }
    const bool fits_int64 = negative ? magnitude <= saturated : magnitude < saturated;
    if (!fits_int64) fail(line, std::string(what) + " is out of the 64-bit integer range");
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (value < lo || value > hi)
        fail(line, std::string(what) + " " + std::to_string(value) + " is outside [" + std::to_string(lo) +
                       ", " + std::to_string(hi) + "]");
    return value;
}

// Reads the next line (without its line break) into `text`; false when
// nothing is left to read.
bool read_line(byte_source& src, std::string& text) {
    text.clear();
    if (!ensure_byte(src)) return false;
    for (;;) {
        const char* stop = static_cast<const char*>(std::memchr(src.pos, '\n', static_cast<size_t>(src.end - src.pos)));
        if (stop != nullptr) {
            text.append(src.pos, stop);
            src.pos = stop + 1;
            ++src.line;
            return true;
        }
        text.append(src.pos, src.end);
        src.pos = src.end;
        if (!refill(src)) return true;  // a last line without a line break still counts
    }
}

// Converts a reference line as strtod would, with the errors of std::stod.
double convert_reference(const std::string& text, int64_t line) {
    const char* start = text.c_str();
    char* stop = nullptr;
    errno = 0;
    const double value = std::strtod(start, &stop);
    if (stop == start)
        throw std::invalid_argument("stod: input line " + std::to_string(line) +
                                    ": reference line does not start with a number");
    if (errno == ERANGE)
        throw std::out_of_range("stod: input line " + std::to_string(line) +
                                ": reference value is out of the double range");
    return value;
}

}  // namespace

graph_input read_graph_input(int fd, std::vector<double>& reference) {
    byte_source src{fd, std::unique_ptr<char[]>(new char[block_size])};
    src.pos = src.end = src.block.get();
    graph_input input;

    // 1. Header.
    input.n = read_integer(src, 0, max_vertex_count, "the vertex count n");
    input.m = read_integer(src, 0, max_edge_count, "the edge count m");
    const int64_t n = input.n;
    const int64_t m = input.m;

    // 2. Edge list, kept flat; lists are built once all degrees are known.
    std::vector<int32_t> endpoints;
    endpoints.reserve(static_cast<size_t>(std::min<int64_t>(2 * m, int64_t{1} << 27)));
    const int64_t largest_id = n - 1;
    for (int64_t e = 0; e < m; ++e) {
        for (int side = 0; side < 2; ++side) {
            if (!skip_white_space(src))
                fail(src.line, "input ended after " + std::to_string(e) + " of " + std::to_string(m) + " edges");
            const int64_t line = src.line;
            const int64_t id = read_integer(src, INT32_MIN, INT32_MAX, "an edge endpoint");
            if (id < 0 || id > largest_id)
                fail(line, "edge endpoint " + std::to_string(id) + " is outside the vertex range [0, " +
                               std::to_string(n) + ")");
            endpoints.push_back(static_cast<int32_t>(id));
        }
    }
    input.graph = build_adjacency_list(n, endpoints);
    std::vector<int32_t>().swap(endpoints);

    // 3. The rest of the line holding the last token is discarded.
    std::string text;
    read_line(src, text);

    // 4. Reference loads, one per line, up to the end of input.
    reference.assign(static_cast<size_t>(n), 0.0);
    int64_t j = 0;
    for (;;) {
        const int64_t line = src.line;
        if (!read_line(src, text)) break;
        if (j == n)
            fail(line, "more reference lines than the " + std::to_string(n) + " vertices");
        reference[static_cast<size_t>(j)] = convert_reference(text, line);
        input.has_reference = true;
        ++j;
    }
    return input;
}
