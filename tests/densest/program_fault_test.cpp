// A fault of the program itself, a minimum cut that fails its check or a
// set proved optimal that does not recount, ends the run with exit status 3
// and one line saying so, prints no summary and no set, and leaves every
// file it would have written as it was. The programs here are test builds
// of densest with such a fault: densest_failing_check, whose check finds
// every cut wrong (failing_certificate.cpp), and densest_miscounting_search,
// whose search claims one edge too many for its set (miscounting_search.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "densest_support.h"
#include "failing_certificate.h"

namespace {

using densest_test::files_in;
using densest_test::read_file;
using densest_test::scratch_folder;
using densest_test::write_file;
using test_support::process_options;
using test_support::process_result;

// A triangle: the peeling's start is the whole graph, 3/3, and the first
// density test is at 1/1.
const std::string triangle = "0 1\n1 2\n0 2\n";
const std::string old_set = "an earlier set that must survive\n";
const std::string old_trace = "an earlier trace that must survive\n";

struct program_fault {
    const char* name;
    const char* program;
    std::string message;  // the one line on standard error
};

const program_fault faults[] = {
    {"CertificateFault", DSG_DENSEST_FAILING_CHECK_PATH,
     std::string("densest: internal error: density test at 1/1: ") + failing_certificate_problem + "\n"},
    {"MiscountedSet", DSG_DENSEST_MISCOUNTING_SEARCH_PATH,
     "densest: internal error: the set proved optimal recounts to 3 edges, not 4\n"},
};

struct output_case {
    const char* name;
    std::vector<std::string> arguments;  // SET and TRACE stand for the files' paths
};

const output_case outputs[] = {
    {"TextSummary", {"--quiet", "--output", "SET", "--trace", "TRACE"}},
    {"JsonSummary", {"--quiet", "--json", "--output", "SET", "--trace", "TRACE"}},
    {"SetToStandardOutput", {"--quiet", "--output", "-", "--trace", "TRACE"}},
    {"NoOutputFiles", {"--quiet"}},
};

void PrintTo(const program_fault& fault, std::ostream* out) { *out << fault.name; }
void PrintTo(const output_case& output, std::ostream* out) { *out << output.name; }

class ProgramFaultTest : public testing::TestWithParam<std::tuple<program_fault, output_case>> {};

TEST_P(ProgramFaultTest, ExitsWithThreeAndLeavesTheOldFiles) {
    const program_fault& fault = std::get<0>(GetParam());
    scratch_folder folder;
    const std::string set = folder.path("set.txt");
    const std::string trace = folder.path("trace.csv");
    write_file(set, old_set);
    write_file(trace, old_trace);
    std::vector<std::string> arguments = std::get<1>(GetParam()).arguments;
    for (std::string& argument : arguments) {
        if (argument == "SET") argument = set;
        if (argument == "TRACE") argument = trace;
    }
    process_options options;
    options.input = triangle;
    const process_result result = test_support::run_process(fault.program, arguments, options);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_EQ(result.err, fault.message);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(set), old_set);
    EXPECT_EQ(read_file(trace), old_trace);
    EXPECT_EQ(files_in(folder.path("")), (std::set<std::string>{"set.txt", "trace.csv"}));
}

INSTANTIATE_TEST_SUITE_P(DensestFaults, ProgramFaultTest,
                         testing::Combine(testing::ValuesIn(faults), testing::ValuesIn(outputs)),
                         [](const testing::TestParamInfo<std::tuple<program_fault, output_case>>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    std::get<1>(param_info.param).name;
                         });

}  // namespace
