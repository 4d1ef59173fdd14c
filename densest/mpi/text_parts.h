// A regular text file read in parts: each rank reads the lines that start
// in its own byte range (from the first line start at or after its start to
// the first at or after its end; a line ends at an LF, a CR or a CRLF pair),
// parses them on its threads with densest's edge-list block reading, and
// keeps its records.
//
// Rank 0 first reads the start of the file and decides what densest decides
// from it: the delimiter, the format (Matrix Market, gzip and --format
// native are read whole), and the first record line, which it keeps aside;
// the parts begin after that line. The ranks then share a summary of their
// parts (lines, comments, the native shape, the first problem, the ids
// met) and every rank makes the same decisions densest makes at its end:
// native or an edge list, the first problem in the order of the file (its
// line number counts the lines of the ranks before), a count header or a
// record on the first line. Ids of an edge list are numbered by value with
// a set of bits over the ids, OR-ed over the ranks, so the graph is never
// gathered. Names, and ids too sparse for those bits, are read whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_formats.h"
#include "rank_graph.h"

struct rank_reading;

// Reads `bytes` bytes of the file at `at` (its name for the message).
void read_input_bytes(int fd, const std::string& name, char* to, uint64_t at, uint64_t bytes);

// The original id of each dense vertex id: the ids present as bits, and
// the set bits before each word; empty when vertex v is id v.
class id_values {
public:
    // Takes the bits of the ids present (OR-ed over the ranks).
    void take_bits(std::vector<uint64_t> bits);
    bool empty() const { return bits_.empty(); }
    uint64_t count() const { return before_.empty() ? 0 : before_.back(); }
    // The dense id of a present id, and the id of a dense id.
    uint32_t dense_of(uint64_t id) const {
        const uint64_t word = bits_[id / 64];
        const uint64_t below = word & ((uint64_t{1} << (id % 64)) - 1);
        return static_cast<uint32_t>(before_[id / 64] + static_cast<uint64_t>(__builtin_popcountll(below)));
    }
    uint64_t value_of(uint32_t v) const;
    void set(uint64_t id) { bits_[id / 64] |= uint64_t{1} << (id % 64); }

private:
    std::vector<uint64_t> bits_;
    std::vector<uint64_t> before_;  // words + 1 entries
};

struct text_part_records {
    std::vector<uint32_t> pairs;  // this rank's records as global ids, self-loops included
    int64_t n = 0;
    id_values values;
};

// Every rank calls it with the file open. Returns the exit status when some
// rank has a problem (printed once); sets `whole` when the input is to be
// read whole by rank 0 instead. On rank 0, `described` gets densest's
// account of the input (format, counts, delimiter, the first line's fields).
std::optional<int> read_text_parts(const rank_context& context, int fd, const rank_reading& reading,
                                   text_part_records& parts, loaded_graph& described, bool& whole);
