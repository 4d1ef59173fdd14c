// What the densest tests share: running the program, reading its JSON
// summary and its trace, scratch files (and, from the shared support,
// gzip-compressing a fixture).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "gzip_bytes.h"
#include "run_process.h"

namespace densest_test {

// Runs the densest program of this build; standard input gets `input`.
test_support::process_result run_densest(const std::vector<std::string>& arguments, const std::string& input = "");

// The summary printed with --json, parsed as JSON: strings come without
// their quotes, everything else as JSON text (numbers, true, false, null,
// the vertex array). An empty map when the text is not one JSON object.
std::map<std::string, std::string> parse_summary(const std::string& json);
double number_of(const std::map<std::string, std::string>& summary, const std::string& key);

struct trace_line {
    int64_t iteration = 0;
    double seconds = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    double gap = 0.0;
};
// The lines of a --trace CSV after its header; fails the test on a
// malformed line.
std::vector<trace_line> read_trace(const std::string& path);

// A folder of its own for one test, removed with everything in it.
class scratch_folder {
public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

// The names of the files in a folder.
std::set<std::string> files_in(const std::string& folder);

// The lines of a file, without their line breaks.
std::vector<std::string> read_lines(const std::string& path);

// The edges of the edge list `graph_text` (pairs of integer ids) with both
// ends among the ids of `set_lines` (a set file's lines), each once.
int64_t edges_among(const std::vector<std::string>& set_lines, const std::string& graph_text);

using test_support::gzip_bytes;
using test_support::read_file;
using test_support::write_file;

}  // namespace densest_test
