// The fixtures of the format tests, shared by the tests that run densest on
// them (formats_test.cpp) and the test that holds the parallel reader to the
// serial one on every one of them (parallel_reader_test.cpp).
//
// Almost every fixture is the same graph in another dress:
//
//   a---b        K4 on a, b, c, d and the path d - e - f. The densest
//   |\ /|        set is the K4: 6 edges over 4 vertices = 1.5, above the
//   | X |        whole graph (8/6) and the K4 with e (7/5).
//   |/ \|
//   c---d---e---f
//
// so the reported set, in original ids, shows that relabelling, dropping
// and re-orienting edges kept the graph intact.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace densest_test {

enum class packing { none, gzip, gzip_two_members };

struct format_case {
    const char* name;
    std::string text;
    std::vector<std::string> options;  // extra options, such as --format
    packing packed;
    bool from_file;  // a file argument instead of standard input
    const char* format;
    long long records, self_loops, repeated_pairs, comment_lines;
    bool count_header_skipped;
    long long n, m;
    std::vector<std::string> densest_set;  // original ids or names, ascending
    long long extra_field_records = 0;
    bool header_line_skipped = false;
    bool vertex_names = false;
    // The JSON "delimiter" and "first_line" of an edge list; not checked when null.
    const char* delimiter = nullptr;
    const char* first_line = nullptr;
};
std::ostream& operator<<(std::ostream& out, const format_case& c);
std::vector<format_case> format_cases();

// When a first line "N M" is a count header (under --format auto or snap):
// M records follow it and their ids fit N vertices: all below N when they
// start at 0; when they start higher, all at most N, or exactly N distinct
// ids. Otherwise it is an edge like any other.
struct header_case {
    const char* name;
    std::string text;
    bool skipped;
    long long records, n, m;
    std::vector<std::string> options = {};  // --format
};
std::ostream& operator<<(std::ostream& out, const header_case& c);
std::vector<header_case> header_cases();

// Input that cannot be used: exit status 1, nothing on standard output and
// one line on standard error naming the input and the place.
struct refused_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    std::string message;  // the whole line on standard error, without its line break
};
std::ostream& operator<<(std::ostream& out, const refused_case& c);
std::vector<refused_case> refused_cases();

// The prefix densest puts before a problem with standard input.
extern const char* const standard_input_prefix;

}  // namespace densest_test
