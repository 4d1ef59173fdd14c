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
#include <optional>
#include <stdexcept>
#include <string>

#include "memory_limit.h"
#include "native_messages.h"

namespace {

constexpr size_t block_size = size_t{4} << 20;
// A NUL sentinel and zero bytes follow the data of every block.
constexpr size_t block_padding = 16;

struct byte_source {
    int fd;
    std::unique_ptr<char[]> block;  // block_size bytes, left uninitialised
    const char* pos = nullptr;
    const char* end = nullptr;
    bool at_eof = false;
    int64_t line = 1;  // line number of the byte at pos
};

// Loads the next block; false at the end of input.
bool refill(byte_source& src) {
    if (src.at_eof) return false;
    for (;;) {
        const ssize_t got = ::read(src.fd, src.block.get(), block_size);
        if (got > 0) {
            src.pos = src.block.get();
            src.end = src.pos + got;
            std::memset(src.block.get() + got, 0, block_padding);
            return true;
        }
        if (got == 0) {
            src.at_eof = true;
            src.pos = src.end = src.block.get();
            std::memset(src.block.get(), 0, block_padding);
            return false;
        }
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
    }
}

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Skips white space (blanks and line breaks); false at the end of input.
// The block ends in a NUL sentinel, so the scan needs no bounds test until
// it stops on a byte that might be the end of the block.
inline bool skip_white_space(byte_source& src) {
    const char* p = src.pos;
    for (;;) {
        const char c = *p;
        if (c == ' ' || c == '\n' || is_blank(c)) {
            src.line += c == '\n';
            ++p;
            continue;
        }
        if (p != src.end) break;
        if (!refill(src)) return false;
        p = src.pos;
    }
    src.pos = p;
    return true;
}

inline bool ensure_byte(byte_source& src) { return src.pos < src.end || refill(src); }

// The number of leading decimal digits among the eight bytes of `chunk`
// (first byte in the low bits).
inline unsigned leading_digits(uint64_t chunk) {
    constexpr uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0u;
    constexpr uint64_t threes = 0x3030303030303030u;
    // A byte is a digit when its high nibble is 3 both as it is and after
    // adding 6. A carry out of a non-digit byte only affects later bytes.
    const uint64_t other = ((chunk & high_nibbles) ^ threes) | (((chunk + 0x0606060606060606u) & high_nibbles) ^ threes);
    return other == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(other)) / 8;
}

// The value of eight digit bytes, the first one the most significant.
inline uint64_t eight_digit_value(uint64_t chunk) {
    chunk -= 0x3030303030303030u;
    chunk = (chunk * 10) + (chunk >> 8);
    return (((chunk & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32))) +
            (((chunk >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32)))) >>
           32;
}

// magnitude * 10^digits + the value of the first `digits` (1 to 8) bytes of
// `chunk`, saturating just above 2^63, beyond every limit.
inline uint64_t append_digits(uint64_t magnitude, uint64_t chunk, unsigned digits) {
    static constexpr uint64_t power[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    constexpr uint64_t top = uint64_t{1} << 63;
    if (digits < 8) {
        // shift the digits to the top and fill the low bytes with '0'
        const unsigned pad = 8 * (8 - digits);
        chunk = (chunk << pad) | (0x3030303030303030u >> (64 - pad));
    }
    if (magnitude > top / power[digits]) return top + 1;
    return magnitude * power[digits] + eight_digit_value(chunk);
}

// The messages of a bad integer token; kept out of line so the scanning
// loop stays small.
[[noreturn, gnu::noinline, gnu::cold]] void fail_token(const byte_source& src, int64_t line, const char* what) {
    fail_input_line(line, token_problem(src.pos, src.end, what));
}

[[noreturn, gnu::noinline, gnu::cold]] void fail_range(int64_t line, const char* what, bool negative,
                                                      uint64_t magnitude, int64_t hi, bool vertex_range) {
    fail_input_line(line, range_message(negative, magnitude, what, hi, vertex_range));
}

// Reads one integer token, which must lie in [0, hi]; `what`
// names it in messages, and `vertex_range` words the limit as [0, hi + 1).
// The token is an optional sign and decimal digits, ending at the first
// other byte, which is left unread.
inline int64_t read_integer(byte_source& src, int64_t hi, const char* what, bool vertex_range) {
    if (!skip_white_space(src)) fail_input_line(src.line, std::string("input ended where ") + what + " was expected");
    const int64_t line = src.line;
    bool negative = false;
    if (*src.pos == '+' || *src.pos == '-') {
        negative = *src.pos == '-';
        ++src.pos;
        if (!ensure_byte(src)) fail_token(src, line, what);
    }
    if (!is_digit(*src.pos)) fail_token(src, line, what);

    // Digits are taken eight bytes at a time; the block carries zeroed
    // padding after its sentinel, so an eight-byte load never leaves it.
    uint64_t magnitude = 0;
    const char* p = src.pos;
    for (;;) {
        uint64_t chunk;
        std::memcpy(&chunk, p, sizeof chunk);
        const unsigned digits = leading_digits(chunk);
        if (digits > 0) magnitude = append_digits(magnitude, chunk, digits);
        p += digits;
        if (digits == 8) continue;
        if (p != src.end) break;
        const bool more = refill(src);
        p = src.pos;  // the token goes on in the next block, or the input ended
        if (!more) break;
    }
    src.pos = p;
    // "-0" is 0, and every other negative value is out of range.
    const bool in_range = hi >= 0 && (negative ? magnitude == 0 : magnitude <= static_cast<uint64_t>(hi));
    if (!in_range) fail_range(line, what, negative, magnitude, hi, vertex_range);
    return static_cast<int64_t>(magnitude);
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
    double value = 0.0;
    if (const std::optional<reference_fault> fault = reference_fault_of(text.c_str(), value)) fail_reference(*fault, line);
    return value;
}

}  // namespace

graph_input read_graph_input(int fd, std::vector<double>& reference) {
    byte_source src{fd, std::unique_ptr<char[]>(new char[block_size + block_padding])};
    src.pos = src.end = src.block.get();
    std::memset(src.block.get(), 0, block_padding);
    graph_input input;

    // 1. Header.
    input.n = read_integer(src, max_vertex_count, "the vertex count n", false);
    input.m = read_integer(src, max_edge_count, "the edge count m", false);
    const int64_t n = input.n;
    const int64_t m = input.m;
    check_vertex_memory(n);

    // 2. Edge list, kept flat; lists are built once all degrees are known.
    std::vector<int32_t> endpoints;
    // Reserved up to 64 MiB ahead; a header may promise more than follows.
    endpoints.reserve(static_cast<size_t>(std::min<int64_t>(2 * m, int64_t{1} << 24)));
    const int64_t largest_id = n - 1;
    for (int64_t e = 0; e < m; ++e) {
        for (int side = 0; side < 2; ++side) {
            if (!skip_white_space(src))
                fail_input_line(src.line, "input ended after " + std::to_string(e) + " of " + std::to_string(m) + " edges");
            endpoints.push_back(static_cast<int32_t>(read_integer(src, largest_id, "an edge endpoint", true)));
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
        if (j == n) fail_too_many_references(n, line);
        reference[static_cast<size_t>(j)] = convert_reference(text, line);
        input.has_reference = true;
        ++j;
    }
    return input;
}
