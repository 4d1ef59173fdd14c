// The three programs on real graphs whose exact densest-subgraph density
// a/b is known (the shared data folder, DSG_SHARED_DATA_DIR): the reported
// best densities never fall, never exceed a/b, and FISTA gets within 1% of
// it in 20 iterations. Skipped when the folder is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programs.h"

namespace {

using test_support::process_result;
using test_support::program;

const std::string data_dir = DSG_SHARED_DATA_DIR;

struct optimum {
    long long a = 0;  // edges of a densest set
    long long b = 0;  // its vertices
};

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

// ground_truth.tsv: a header line, then name, n, m, density_num,
// density_den, ... separated by tabs.
std::map<std::string, optimum> read_tsv(const std::string& path) {
    std::map<std::string, optimum> result;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, n, m, a, b;
        if (std::getline(fields, name, '\t') && std::getline(fields, n, '\t') && std::getline(fields, m, '\t') &&
            std::getline(fields, a, '\t') && std::getline(fields, b, '\t'))
            result[name] = {std::atoll(a.c_str()), std::atoll(b.c_str())};
    }
    return result;
}

// GROUND_TRUTH.md: table rows "| name | n | m | a/b | ... |".
std::map<std::string, optimum> read_markdown(const std::string& path) {
    std::map<std::string, optimum> result;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) {
            const size_t first = cell.find_first_not_of(' ');
            const size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (cells.size() < 4) continue;
        const size_t slash = cells[3].find('/');
        if (slash == std::string::npos) continue;
        const std::string a = cells[3].substr(0, slash);
        const std::string b = cells[3].substr(slash + 1);
        if (a.empty() || b.empty() || a.find_first_not_of("0123456789") != std::string::npos ||
            b.find_first_not_of("0123456789") != std::string::npos)
            continue;
        result[cells[0]] = {std::atoll(a.c_str()), std::atoll(b.c_str())};
    }
    return result;
}

const std::map<std::string, optimum>& ground_truth() {
    static const std::map<std::string, optimum> table = [] {
        const std::string tsv = data_dir + "/ground_truth.tsv";
        return file_exists(tsv) ? read_tsv(tsv) : read_markdown(data_dir + "/GROUND_TRUTH.md");
    }();
    return table;
}

// The values of every line that starts with `label`.
std::vector<double> values_of(const std::string& output, const std::string& label) {
    std::vector<double> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(label, 0) == 0) values.push_back(std::strtod(line.c_str() + label.size(), nullptr));
    return values;
}

// A printed density is the true one rounded to six significant digits, and
// rounding never reverses an order: a value at most a/b prints at most as
// a/b prints. So the bound is a/b as the programs would print it.
double printed_bound(const optimum& o) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(o.a) / static_cast<double>(o.b));
    return std::strtod(text, nullptr);
}

void check_densities(const std::string& output, const std::string& label, const optimum& o) {
    const std::vector<double> values = values_of(output, label);
    ASSERT_EQ(values.size(), 20u) << label << " lines in:\n" << output;
    const double bound = printed_bound(o);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_LE(values[i], bound) << label << " in block " << i + 1 << " exceeds " << o.a << "/" << o.b;
        if (i > 0) {
            EXPECT_GE(values[i], values[i - 1]) << label << " fell in block " << i + 1;
        }
    }
}

// Test names allow no '-'.
std::string graph_test_name(const testing::TestParamInfo<const char*>& param_info) {
    std::string name = param_info.param;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

class RealGraph : public testing::TestWithParam<const char*> {};

TEST_P(RealGraph, DensitiesRiseToTheOptimumAndNeverBeyond) {
    if (!file_exists(data_dir + "/GROUND_TRUTH.md"))
        GTEST_SKIP() << "no real graphs: " << data_dir << "/GROUND_TRUTH.md is absent "
                     << "(configure with -DDSG_SHARED_DATA_DIR=<folder of the shared data>)";
    const std::string name = GetParam();
    const std::string graph_path = data_dir + "/" + name + ".txt";
    if (!file_exists(graph_path)) GTEST_SKIP() << graph_path << " is absent from the shared data";
    const auto found = ground_truth().find(name);
    ASSERT_NE(found, ground_truth().end()) << "no exact optimum listed for " << name;
    const optimum o = found->second;
    ASSERT_GT(o.b, 0);
    const double optimum_value = static_cast<double>(o.a) / static_cast<double>(o.b);

    struct run_case {
        const program& p;
        std::vector<std::string> environment;
        bool reaches_optimum;  // FISTA is within 1% after 20 iterations
    };
    const run_case runs[] = {
        {test_support::fista_solver, {}, true},
        {test_support::fista_parallel_solver, {"OMP_NUM_THREADS=4"}, true},
        {test_support::frankwolfe_solver, {}, false},
    };
    for (const run_case& r : runs) {
        SCOPED_TRACE(std::string(r.p.name) + " on " + name);
        test_support::process_options options;
        options.input_path = graph_path;
        options.environment = r.environment;
        const process_result result = test_support::run_process(r.p.path, {"20"}, options);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << describe(result);
        EXPECT_EQ(result.err, "");
        check_densities(result.out, "Best density=", o);
        check_densities(result.out, "Sorting density=", o);
        if (r.reaches_optimum) {
            const std::vector<double> best = values_of(result.out, "Best density=");
            ASSERT_FALSE(best.empty());
            EXPECT_GE(best.back(), 0.99 * optimum_value) << "optimum " << o.a << "/" << o.b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, RealGraph,
                         testing::Values("karate", "lesmis", "polbooks", "ca-GrQc", "email-Eu-core",
                                         "facebook_combined"),
                         graph_test_name);

}  // namespace
