// What the libFuzzer targets share: a check that traps, the invariants of
// every adjacency list a reader hands out, and the header values that would
// take a reader past the fuzzer's memory limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graph.h"
#include "reader.h"

namespace fuzz_checks {

inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

inline bool is_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// n lists holding 2m entries, every arc id once, each list in increasing
// arc-id order, and each arc's partner in the neighbour's list pointing
// back. owner[a] and neighbour[a] are set to the ends of arc a.
inline void check_lists(const adjacency_list& graph, int64_t n, int64_t m, std::vector<int32_t>& owner,
                        std::vector<int32_t>& neighbour) {
    check(vertex_count(graph) == n && graph.offsets.size() == static_cast<size_t>(n) + 1);
    check(graph.offsets[0] == 0 && graph.offsets[static_cast<size_t>(n)] == 2 * m);
    check(graph.entries.size() == static_cast<size_t>(2 * m));
    owner.assign(static_cast<size_t>(2 * m), -1);
    neighbour.assign(static_cast<size_t>(2 * m), -1);
    for (int64_t u = 0; u < n; ++u) {
        check(graph.offsets[static_cast<size_t>(u)] <= graph.offsets[static_cast<size_t>(u) + 1]);
        int64_t previous = -1;
        for (const list_entry& entry : list_of(graph, u)) {
            const int32_t arc = entry.second;
            check(arc > previous && arc < 2 * m);
            check(entry.first >= 0 && entry.first < n);
            check(owner[static_cast<size_t>(arc)] == -1);
            owner[static_cast<size_t>(arc)] = static_cast<int32_t>(u);
            neighbour[static_cast<size_t>(arc)] = entry.first;
            previous = arc;
        }
    }
    for (int64_t a = 0; a < 2 * m; ++a) {
        const int32_t partner = partner_arc(static_cast<int32_t>(a));
        check(owner[static_cast<size_t>(a)] != -1);
        check(owner[static_cast<size_t>(partner)] == neighbour[static_cast<size_t>(a)]);
    }
}

// The native reader allocates 16 bytes a vertex before it reads any edge,
// and reserves room for the endpoints; header values above this are
// skipped to stay within the fuzzer's memory limit.
constexpr uint64_t max_header_value = 1000000;

// A header token as the native reader takes it: white space, an optional
// sign, then digits (the value saturates far above every limit).
struct header_token {
    bool present = false;  // a sign without digits is no token
    bool negative = false;
    uint64_t value = 0;
    size_t end = 0;  // the position after the token
};

inline header_token scan_header_token(const uint8_t* data, size_t size, size_t p) {
    header_token token;
    while (p < size && is_space(data[p])) ++p;
    if (p < size && (data[p] == '+' || data[p] == '-')) {
        token.negative = data[p] == '-';
        ++p;
    }
    for (; p < size && data[p] >= '0' && data[p] <= '9'; ++p) {
        token.present = true;
        if (token.value < (uint64_t{1} << 60)) token.value = token.value * 10 + (data[p] - '0');
    }
    token.end = p;
    return token;
}

// Inputs whose native header would make the reader allocate more than the
// fuzzer's memory limit allows: n or m above max_header_value. Header
// values the reader rejects as out of range are kept. (A vertex count the
// machine cannot give is refused against the memory available at that
// moment, which is no fixed limit: the end-to-end tests cover it.)
inline bool header_too_large(const uint8_t* data, size_t size) {
    const header_token n = scan_header_token(data, size, 0);
    if (!n.present || (n.negative && n.value != 0) || n.value > static_cast<uint64_t>(max_vertex_count)) return false;
    if (n.value > max_header_value) return true;
    const header_token m = scan_header_token(data, size, n.end);
    if (!m.present || (m.negative && m.value != 0) || m.value > static_cast<uint64_t>(max_edge_count)) return false;
    return m.value > max_header_value;
}

// A message is one line of printable text: nothing from the input is
// echoed raw.
inline void check_message_text(const std::string& message) {
    check(!message.empty());
    for (char c : message) check(c >= 0x20 && c <= 0x7e);
}

}  // namespace fuzz_checks
