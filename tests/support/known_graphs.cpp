// Readers of known_graphs.h: the tab-separated file and the Markdown table.
#include "known_graphs.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace test_support {

namespace {

// ground_truth.tsv: a header line, then name, n, m, density_num,
// density_den, density, set_size, set_edges, ... separated by tabs.
std::vector<known_graph> read_tsv(std::ifstream& in) {
    std::vector<known_graph> graphs;
    std::string line;
    // Drops the header line.
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Fields are split at any white space, and columns after set_edges are ignored. A line
        // with a missing or non-numeric field fails the extraction and is left out.
        std::istringstream fields(line);
        known_graph g;
        // Only read to step over the decimal column.
        std::string decimal;
        if (fields >> g.name >> g.n >> g.m >> g.a >> g.b >> decimal >> g.set_size >> g.set_edges) graphs.push_back(g);
    }
    return graphs;
}

// Empty text is refused too, so a column head such as "a/b" or a cell "/4" is not taken for a
// fraction.
bool digits_only(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// GROUND_TRUTH.md: table rows "| name | n | m | a/b | decimal | set
// vertices | set edges | note |"; a row without a fraction a/b (the column
// heads, the rule under them) is no graph.
std::vector<known_graph> read_markdown(std::ifstream& in) {
    std::vector<known_graph> graphs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        // Dropping the leading bar makes the name cell 0: "| g | 4 | 5 | 5/4 | 1.25 | 4 | 5 |"
        // gives seven cells, with 5/4 in cells[3].
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) {
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            // A blank cell is kept as empty text so that the later columns keep their positions.
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (cells.size() < 4) continue;
        const size_t slash = cells[3].find('/');
        if (slash == std::string::npos) continue;
        const std::string a = cells[3].substr(0, slash);
        const std::string b = cells[3].substr(slash + 1);
        if (!digits_only(a) || !digits_only(b)) continue;
        known_graph g;
        g.name = cells[0];
        g.n = std::atoll(cells[1].c_str());
        g.m = std::atoll(cells[2].c_str());
        g.a = std::atoll(a.c_str());
        g.b = std::atoll(b.c_str());
        // Shorter rows are still accepted, with both set figures left at 0.
        if (cells.size() >= 7) {
            g.set_size = std::atoll(cells[5].c_str());
            g.set_edges = std::atoll(cells[6].c_str());
        }
        graphs.push_back(g);
    }
    return graphs;
}

}  // namespace

// The first file that opens decides: a ground_truth.tsv without usable rows gives an empty list,
// and the Markdown table is not tried.
std::vector<known_graph> known_graphs(const std::string& data_dir) {
    std::ifstream tsv(data_dir + "/ground_truth.tsv");
    if (tsv) return read_tsv(tsv);
    std::ifstream markdown(data_dir + "/GROUND_TRUTH.md");
    return markdown ? read_markdown(markdown) : std::vector<known_graph>{};
}

const known_graph* find_known_graph(const std::string& data_dir, const std::string& name) {
    // The lists live until the program ends and are not changed once stored, so the returned
    // pointers stay valid. An empty list is remembered as well.
    static std::map<std::string, std::vector<known_graph>> folders;
    auto folder = folders.find(data_dir);
    if (folder == folders.end()) folder = folders.emplace(data_dir, known_graphs(data_dir)).first;
    for (const known_graph& g : folder->second)
        if (g.name == name) return &g;
    return nullptr;
}

// Reads the folder afresh instead of using the lists kept by find_known_graph.
std::vector<std::string> known_graph_names(const std::string& data_dir) {
    std::vector<std::string> names;
    for (const known_graph& g : known_graphs(data_dir)) names.push_back(g.name);
    if (names.empty()) names.push_back(no_known_graphs);
    return names;
}

}  // namespace test_support
