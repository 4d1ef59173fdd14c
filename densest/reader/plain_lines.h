// The lines most edge lists are made of, read at once: "ID ID", two runs
// of at most 19 digits with spaces or tabs between and maybe after, and a
// line break (an LF, a CR or a CRLF pair, or the end of the text); in a
// file with a delimiter, "ID,ID" (the delimiter alone between, nothing
// after). Every such line is a record of two ids under the general rules
// as well, so a reader may take a run of them here and leave every other
// line (a comment, a field more, a 20-digit number, a leading zero when
// that matters) to its general reading, with the same result.
//
// Numbers are read 8 bytes at a time: the bytes that are digits and their
// value come from a few operations on one 64-bit word (SWAR). So the text
// must be followed by at least 16 readable bytes (text_batches pads its
// batches with them, and a block inside a batch is followed by the rest
// of the batch); what those bytes hold never counts, as every scan stops
// at `end`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plain_lines_detail {

constexpr uint64_t ones = 0x0101010101010101ULL;

inline uint64_t load_word(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;  // the machine is little-endian: p[0] is the lowest byte
}

// How many of the word's first bytes are digits (0 to 8). A byte is a
// digit when its high half is 3 and adding 6 keeps it so; a carry out of a
// byte only comes from a byte of 0xfa or more, no digit, so the bytes up
// to the first one that is not a digit are judged right.
inline int leading_digits(uint64_t word) {
    const uint64_t high = 0xf0 * ones;
    const uint64_t threes = 0x30 * ones;
    const uint64_t other = ((word & high) ^ threes) | (((word + 0x06 * ones) & high) ^ threes);
    return other == 0 ? 8 : __builtin_ctzll(other) / 8;
}

// The value of the first `count` bytes (1 to 8), all digits.
inline uint64_t digits_value(uint64_t word, int count) {
    word <<= 8 * (8 - count);  // leading zero digits in place of the bytes after the number
    word = ((word & (0x0f * ones)) * 2561) >> 8;
    word = ((word & 0x00ff00ff00ff00ffULL) * 6553601) >> 16;
    return ((word & 0x0000ffff0000ffffULL) * 42949672960001ULL) >> 32;
}

// A number of 1 to 19 digits at `q` (before `end`): its value and the
// byte after it, or nullptr when there is no digit or there are more than
// 19.
inline const char* number(const char* q, const char* end, uint64_t& value) {
    const uint64_t word = load_word(q);
    const int first = std::min<int64_t>(leading_digits(word), end - q);
    if (first == 0) return nullptr;
    value = digits_value(word, first);
    if (first < 8) return q + first;
    // Longer numbers: 8 more, then one by one up to 19.
    q += 8;
    const uint64_t next = load_word(q);
    const int second = std::min<int64_t>(leading_digits(next), end - q);
    if (second == 0) return q;
    static constexpr uint64_t powers[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    value = value * powers[second] + digits_value(next, second);
    q += second;
    if (second < 8) return q;
    for (int more = 0; q < end && static_cast<unsigned char>(*q - '0') < 10; ++more, ++q) {
        if (more == 3) return nullptr;
        value = value * 10 + static_cast<uint64_t>(*q - '0');
    }
    return q;
}

inline const char* skip_spaces(const char* q, const char* end) {
    while (q < end && (*q == ' ' || *q == '\t')) ++q;
    return q;
}

}  // namespace plain_lines_detail

struct plain_run {
    const char* next;    // the first byte not read
    int64_t lines = 0;   // lines read
    int64_t breaks = 0;  // line breaks among them (the last line of the text may have none)
};

// Reads plain lines from `p` while they last, and calls take(u, v) for
// each. Under `canonical`, a number with a leading zero ends the run (its
// text is not an id's under --labels auto). `Delimiter` is the byte
// between the ids, 0 for blanks.
template <char Delimiter, class Take>
plain_run read_plain_lines(const char* p, const char* end, bool canonical, Take take) {
    using namespace plain_lines_detail;
    plain_run run{p};
    while (p < end) {
        uint64_t u = 0;
        uint64_t v = 0;
        const char* q = number(p, end, u);
        if (q == nullptr || (canonical && *p == '0' && q - p > 1)) break;
        const char* second = Delimiter == 0 ? skip_spaces(q, end) : q + (q < end && *q == Delimiter ? 1 : 0);
        if (second == q || second == end) break;
        q = number(second, end, v);
        if (q == nullptr || (canonical && *second == '0' && q - second > 1)) break;
        if (Delimiter == 0) q = skip_spaces(q, end);
        const char* after = q;
        if (q < end) {
            if (*q == '\n') after = q + 1;
            else if (*q == '\r') after = q + 1 + (q + 1 < end && q[1] == '\n' ? 1 : 0);
            else break;
        }
        take(u, v);
        ++run.lines;
        run.breaks += after != q ? 1 : 0;
        p = after;
    }
    run.next = p;
    return run;
}
