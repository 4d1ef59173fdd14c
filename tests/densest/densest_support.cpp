// Shared pieces of the densest tests.
#include "densest_support.h"

#include <stdlib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace densest_test {

test_support::process_result run_densest(const std::vector<std::string>& arguments, const std::string& input) {
    test_support::process_options options;
    options.input = input;
    return test_support::run_process(DSG_DENSEST_PATH, arguments, options);
}

std::map<std::string, std::string> parse_summary(const std::string& json) {
    std::map<std::string, std::string> result;
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object, so it takes the same empty-map return as an array or a bare number.
    const nlohmann::json object = nlohmann::json::parse(json, nullptr, false);
    if (!object.is_object()) return result;
    for (const auto& item : object.items())
        result[item.key()] = item.value().is_string() ? item.value().get<std::string>() : item.value().dump();
    return result;
}

double number_of(const std::map<std::string, std::string>& summary, const std::string& key) {
    const auto found = summary.find(key);
    if (found == summary.end()) {
        // ADD_FAILURE marks the test failed without leaving it, so a value must still be returned.
        ADD_FAILURE() << "the summary has no " << key;
        return 0.0;
    }
    return std::strtod(found->second.c_str(), nullptr);
}

std::vector<trace_line> read_trace(const std::string& path) {
    std::vector<trace_line> lines;
    std::ifstream in(path);
    std::string text;
    // A file that cannot be opened and an empty one both fail here.
    if (!std::getline(in, text)) {
        ADD_FAILURE() << "no trace at " << path;
        return lines;
    }
    // A wrong header fails the test, but the rows are still read.
    EXPECT_EQ(text, "iteration,seconds,lower,upper,gap");
    while (std::getline(in, text)) {
        trace_line line;
        char* p = nullptr;
        line.iteration = std::strtoll(text.c_str(), &p, 10);
        double* fields[] = {&line.seconds, &line.lower, &line.upper, &line.gap};
        bool ok = true;
        for (double* field : fields) {
            // p stands where the last number ended. For "3,0.5,1,2,1" that is the comma after 3,
            // then each next comma, and finally the terminator checked below, so a missing or
            // extra column is caught.
            if (*p != ',') {
                ok = false;
                break;
            }
            *field = std::strtod(p + 1, &p);
        }
        if (!ok || *p != '\0') {
            ADD_FAILURE() << "malformed trace line '" << text << "'";
            break;
        }
        lines.push_back(line);
    }
    return lines;
}

scratch_folder::scratch_folder() {
    std::string pattern = testing::TempDir() + "densest-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
    // pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    root_ = pattern;
}

scratch_folder::~scratch_folder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing a filesystem_error, which would end
    // the program if it left a destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

int64_t edges_among(const std::vector<std::string>& set_lines, const std::string& graph_text) {
    std::set<long long> members;
    // std::stoll throws on a line that does not start with an integer, so set files of names
    // cannot be used here.
    for (const std::string& line : set_lines) members.insert(std::stoll(line));
    // Pairs are stored smaller id first, so "0 1" and "1 0" count once. With members 0, 1, 2, the
    // text "0 1 1 0 1 1 1 2" gives 2.
    std::set<std::pair<long long, long long>> edges;
    std::istringstream in(graph_text);
    long long u = 0;
    long long v = 0;
    while (in >> u >> v)
        if (u != v && members.count(u) && members.count(v)) edges.insert({std::min(u, v), std::max(u, v)});
    return static_cast<int64_t>(edges.size());
}

}  // namespace densest_test
