// The graphs of the shared data folder whose exact optimum is known, as its
// ground_truth.tsv lists them (or, in a folder without it, the table of
// GROUND_TRUTH.md), read the same way for every test that checks against
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct known_graph {
    std::string name;  // the graph is NAME.txt in the folder
    int64_t n = 0;
    int64_t m = 0;
    int64_t a = 0;  // the optimum a / b, reduced: edges of a densest set
    int64_t b = 0;  // its vertices
    int64_t set_size = 0;   // the largest densest set: its vertices
    int64_t set_edges = 0;  // and its edges
};

// In the order listed; empty when the folder has neither file.
std::vector<known_graph> known_graphs(const std::string& data_dir);

// The graph of that name in the folder, or nullptr; the folder's list is
// read once.
const known_graph* find_known_graph(const std::string& data_dir, const std::string& name);

// The names of the known graphs, or the one name `no_known_graphs` when
// there are none, so that a test over them has a case that can skip and
// say why.
inline constexpr const char* no_known_graphs = "data_folder_absent";
std::vector<std::string> known_graph_names(const std::string& data_dir);

}  // namespace test_support
