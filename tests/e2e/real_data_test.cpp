// The three programs on real graphs whose exact densest-subgraph density
// a/b is known (the shared data folder, DSG_SHARED_DATA_DIR): the reported
// best densities never fall, never exceed a/b, and FISTA gets within 1% of
// it in 20 iterations. Skipped when the folder is not there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "known_graphs.h"
#include "programs.h"

namespace {

using test_support::known_graph;
using test_support::process_result;
using test_support::program;

const std::string data_dir = DSG_SHARED_DATA_DIR;

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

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
double printed_bound(const known_graph& o) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(o.a) / static_cast<double>(o.b));
    return std::strtod(text, nullptr);
}

void check_densities(const std::string& output, const std::string& label, const known_graph& o) {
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
    const known_graph* found = test_support::find_known_graph(data_dir, name);
    ASSERT_NE(found, nullptr) << "no exact optimum listed for " << name;
    const known_graph& o = *found;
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
