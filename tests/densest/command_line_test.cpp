// densest's command line and outputs: usage errors, --help, the set file,
// the trace, progress on standard error, the summary; and the certified
// interval on small random multigraphs against their brute-force optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "brute_force.h"
#include "densest_support.h"
#include "graph_text.h"
#include "table_rows.h"

namespace {

using densest_test::number_of;
using densest_test::parse_summary;
using densest_test::read_lines;
using densest_test::read_trace;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::trace_line;

//   0---1
//   |\ /|      K4 and the path 3 - 4 - 5: the densest set is {0, 1, 2, 3},
//   | X |      density 6/4.
//   |/ \|
//   2---3---4---5
const std::string k4_with_path = "6 8\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n";

struct usage_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string first_line;  // of standard error
};

std::ostream& operator<<(std::ostream& out, const usage_case& c) { return out << c.name; }

class UsageErrorTest : public testing::TestWithParam<usage_case> {};

TEST_P(UsageErrorTest, ExitsWithStatusTwoBeforeReading) {
    const usage_case& c = GetParam();
    // The input would be fine: the arguments alone are at fault.
    const auto result = run_densest(c.arguments, k4_with_path);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "densest: " + c.first_line + "\nTry 'densest --help'.\n");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageErrorTest,
    testing::Values(
        usage_case{"UnknownOption", {"--fast"}, "unknown option --fast"},
        usage_case{"UnknownSolver", {"--solver", "newton"},
                   "unknown solver 'newton' (fista, fista-parallel, frankwolfe)"},
        usage_case{"UnknownFormat", {"--format=gml"},
                   "unknown format 'gml' (auto, native, edgelist, snap, mtx, bin32, bin32w)"},
        usage_case{"WeightColumnWithoutWeighted", {"--weight-column", "3"}, "--weight-column needs --weighted"},
        usage_case{"WeightColumnOfAnEndpoint", {"--weighted", "--weight-column", "2"},
                   "--weight-column 2 is a column of the endpoints; the weights are in column 3 or later"},
        usage_case{"WeightColumnPastTheFields", {"--weighted", "--weight-column", "17"},
                   "--weight-column 17 is past the 16 fields an edge record may have"},
        usage_case{"WeightColumnOutsideAnEdgeList", {"--weighted", "--format", "mtx", "--weight-column", "3"},
                   "--weight-column needs an edge list (--format auto, edgelist or snap)"},
        usage_case{"WeightColumnNameWithoutHeader", {"--weighted", "--weight-column", "w", "--header", "no"},
                   "--weight-column w names a column of the header line, and --header no says there is none"},
        usage_case{"WeightedBin32", {"--weighted", "--format", "bin32"},
                   "bin32 records hold no weights; weighted records are --format bin32w"},
        usage_case{"UnknownLabels", {"--labels", "words"}, "unknown labels 'words' (auto, numeric, string)"},
        usage_case{"NamesOutsideAnEdgeList", {"--format", "mtx", "--labels", "string"},
                   "--labels string needs an edge list (--format auto, edgelist or snap)"},
        usage_case{"UnknownDelimiter", {"--delimiter", "|"}, "unknown delimiter '|' (',', tab, ';', blank, auto)"},
        usage_case{"DelimiterOutsideAnEdgeList", {"--format", "native", "--delimiter", "tab"},
                   "--delimiter needs an edge list (--format auto, edgelist or snap)"},
        usage_case{"UnknownHeader", {"--header=maybe"}, "unknown header 'maybe' (yes, no, auto)"},
        usage_case{"HeaderOutsideAnEdgeList", {"--format", "mtx", "--header", "no"},
                   "--header needs an edge list (--format auto, edgelist or snap)"},
        usage_case{"MissingValue", {"--iterations"}, "option --iterations needs a value"},
        usage_case{"NegativeIterations", {"--iterations", "-1"},
                   "--iterations needs a whole number from 0 to 2147483647, not '-1'"},
        usage_case{"IterationsBeyond32Bits", {"--iterations", "2147483648"},
                   "--iterations needs a whole number from 0 to 2147483647, not '2147483648'"},
        usage_case{"IterationsWithLetters", {"--iterations=10x"},
                   "--iterations needs a whole number from 0 to 2147483647, not '10x'"},
        usage_case{"GapNotANumber", {"--gap", "small"}, "--gap needs a relative gap from 0 to 1, not 'small'"},
        usage_case{"NegativeGap", {"--gap", "-0.1"}, "--gap needs a relative gap from 0 to 1, not '-0.1'"},
        usage_case{"NanGap", {"--gap", "nan"}, "--gap needs a relative gap from 0 to 1, not 'nan'"},
        usage_case{"GapAboveOne", {"--gap", "2"}, "--gap needs a relative gap from 0 to 1, not '2'"},
        usage_case{"ZeroThreads", {"--threads", "0"}, "--threads needs a whole number from 1 to 1024, not '0'"},
        usage_case{"ThreadsBeyondTheMaximum", {"--threads", "65536"},
                   "--threads needs a whole number from 1 to 1024, not '65536'"},
        usage_case{"ZeroTimeLimit", {"--time-limit", "0"}, "--time-limit needs a number of seconds above 0, not '0'"},
        usage_case{"TimeLimitNotANumber", {"--time-limit=soon"},
                   "--time-limit needs a number of seconds above 0, not 'soon'"},
        usage_case{"ValueOnAFlag", {"--json=yes"}, "option --json takes no value"},
        usage_case{"MemoryBudgetNotASize", {"--memory-budget", "lots"},
                   "--memory-budget needs a size above 0 in bytes, or with K, M or G, not 'lots'"},
        usage_case{"MemoryBudgetUnknownUnit", {"--memory-budget=2T"},
                   "--memory-budget needs a size above 0 in bytes, or with K, M or G, not '2T'"},
        usage_case{"ZeroMemoryBudget", {"--memory-budget", "0"},
                   "--memory-budget needs a size above 0 in bytes, or with K, M or G, not '0'"},
        usage_case{"MemoryBudgetBeyond64Bits", {"--memory-budget", "17179869184G"},
                   "--memory-budget needs a size above 0 in bytes, or with K, M or G, not '17179869184G'"},
        usage_case{"TwoInputFiles", {"a.txt", "b.txt"}, "more than one input file given"}),
    test_support::row_name());

TEST(HelpTest, PrintsUsageAndExitsZero) {
    // Every option is checked before --help is obeyed.
    const auto result = run_densest({"--help", "--fast"});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 2);
    const auto help = run_densest({"--help"});
    ASSERT_TRUE(help.exited);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.out.rfind("usage: densest [OPTIONS] [FILE]\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    // It fits an 80-column terminal.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(HelpTest, VersionIsOneLine) {
    const auto version = run_densest({"--version"});
    ASSERT_TRUE(version.exited && version.exit_status == 0) << test_support::describe(version);
    EXPECT_EQ(version.out.rfind("densest ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
    const auto summary = parse_summary(run_densest({"--quiet", "--json"}, k4_with_path).out);
    EXPECT_EQ("densest " + summary.at("version") + "\n", version.out);
}

// Every trace line holds the interval so far: the lower bound never falls,
// the upper bound never rises, and the gap is (upper - lower) / upper.
void expect_consistent(const std::vector<trace_line>& trace) {
    for (size_t k = 0; k < trace.size(); ++k) {
        SCOPED_TRACE("trace line of iteration " + std::to_string(trace[k].iteration));
        EXPECT_EQ(trace[k].iteration, static_cast<int64_t>(k));
        EXPECT_LE(trace[k].lower, trace[k].upper);
        EXPECT_EQ(trace[k].gap, trace[k].upper == 0.0 ? 0.0 : (trace[k].upper - trace[k].lower) / trace[k].upper);
        if (k == 0) continue;
        EXPECT_GE(trace[k].lower, trace[k - 1].lower);
        EXPECT_LE(trace[k].upper, trace[k - 1].upper);
        EXPECT_GE(trace[k].seconds, trace[k - 1].seconds);
    }
}

class SolverOutputTest : public testing::TestWithParam<const char*> {};

TEST_P(SolverOutputTest, WritesSetTraceAndSummary) {
    scratch_folder folder;
    const auto result = run_densest({"--solver", GetParam(), "--json", "--gap", "0", "--iterations", "40", "--output",
                                     folder.path("set.txt"), "--trace", folder.path("trace.csv")},
                                    k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    ASSERT_FALSE(summary.empty()) << result.out;
    EXPECT_EQ(summary.at("solver"), GetParam());
    EXPECT_EQ(number_of(summary, "iterations"), 40);
    EXPECT_EQ(summary.at("stopped_by"), "iterations");
    EXPECT_EQ(number_of(summary, "set_size"), 4);
    EXPECT_EQ(number_of(summary, "set_edges"), 6);
    EXPECT_EQ(number_of(summary, "density"), 1.5);
    EXPECT_EQ(summary.at("output"), folder.path("set.txt"));
    EXPECT_EQ(read_lines(folder.path("set.txt")), (std::vector<std::string>{"0", "1", "2", "3"}));
    // The JSON holds the same set.
    EXPECT_EQ(summary.at("vertices"), "[0,1,2,3]");

    const std::vector<trace_line> trace = read_trace(folder.path("trace.csv"));
    ASSERT_EQ(trace.size(), 41u);  // the set-up and 40 iterations
    expect_consistent(trace);
    EXPECT_EQ(trace.back().lower, number_of(summary, "density"));
    EXPECT_EQ(trace.back().upper, number_of(summary, "upper_bound"));
    EXPECT_GE(trace.back().upper, 1.5);

    // Standard error is no terminal here: plain lines, at most one per
    // trace line, the first and the last point among them.
    const std::vector<std::string> progress = [&] {
        std::vector<std::string> lines;
        std::istringstream in(result.err);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }();
    ASSERT_GE(progress.size(), 2u) << result.err;
    ASSERT_LE(progress.size(), trace.size()) << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    EXPECT_EQ(progress.front().rfind("iteration 0/40 ", 0), 0u) << progress.front();
    EXPECT_EQ(progress.back().rfind("iteration 40/40 ", 0), 0u) << progress.back();
}

INSTANTIATE_TEST_SUITE_P(CommandLine, SolverOutputTest, testing::Values("fista", "fista-parallel", "frankwolfe"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             std::string name = param_info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A long run without a terminal leaves a short log: at most four lines a
// second of the run (the bound holds however slow the machine), and the
// last line is the last point of the trace.
TEST(ProgressTest, LongRunWithoutATerminalPrintsFewLines) {
    scratch_folder folder;
    const auto started = std::chrono::steady_clock::now();
    const auto result = run_densest(
        {"--solver", "fista", "--gap", "0", "--iterations", "1000", "--trace", folder.path("trace.csv")}, k4_with_path);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const std::vector<trace_line> trace = read_trace(folder.path("trace.csv"));
    ASSERT_GE(trace.size(), 2u);
    std::vector<std::string> lines;
    std::istringstream in(result.err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 2u) << result.err;
    EXPECT_LE(static_cast<double>(lines.size()), 4.0 * wall + 2.0) << result.err;
    // No line drawn for the reading or the set-up, no terminal codes.
    EXPECT_EQ(result.err.find_first_of("\r\033"), std::string::npos) << result.err;
    EXPECT_EQ(lines.front().rfind("iteration 0/1000 ", 0), 0u) << lines.front();
    const std::string last = "iteration " + std::to_string(trace.back().iteration) + "/1000 ";
    EXPECT_EQ(lines.back().rfind(last, 0), 0u) << lines.back();
}

TEST(SummaryTest, SilentTextSummary) {
    const auto result = run_densest({"--silent", "--solver", "fista"}, k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\ngraph        6 vertices, 8 edges\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ndensest set  4 vertices, 6 edges\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ndensity      1.5 = 3/2  (found by the peeling)\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\noptimal      proved by a minimum cut on the 2-core (4 vertices, 6 edges)\n"),
              std::string::npos)
        << result.out;
    // The certified gap says what it does not prove.
    const auto gap = run_densest({"--silent", "--solver", "fista", "--gap", "0.01"}, k4_with_path);
    ASSERT_TRUE(gap.exited && gap.exit_status == 0) << test_support::describe(gap);
    EXPECT_NE(gap.out.find("\ndensity      1.5  (found by the peeling in iteration "), std::string::npos) << gap.out;
    EXPECT_NE(gap.out.find("\noptimal      not proved (--gap asks for the certified gap only)\n"), std::string::npos)
        << gap.out;
}

// A clique on the ids 0 .. size - 1, as an edge list.
std::string clique_text(int size) {
    std::string text;
    for (int u = 0; u < size; ++u)
        for (int v = u + 1; v < size; ++v) text += std::to_string(u) + " " + std::to_string(v) + "\n";
    return text;
}

struct first_vertices_case {
    const char* name;
    std::string input;
    std::vector<std::string> options;
    std::string line;  // the summary's vertices line, label and line break included
};

std::ostream& operator<<(std::ostream& out, const first_vertices_case& c) { return out << c.name; }

class FirstVerticesTest : public testing::TestWithParam<first_vertices_case> {};

// The text summary shows the set's first vertices, in the set file's order
// and the input's ids or names, and says where the rest is.
TEST_P(FirstVerticesTest, SummaryShowsTheSetsFirstVertices) {
    const first_vertices_case& c = GetParam();
    std::vector<std::string> arguments = c.options;
    arguments.push_back("--silent");
    const auto result = run_densest(arguments, c.input);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const bool to_stderr = std::find(arguments.begin(), arguments.end(), "-") != arguments.end();
    const std::string& summary = to_stderr ? result.err : result.out;
    const size_t at = summary.find("\nvertices     ");
    ASSERT_NE(at, std::string::npos) << summary;
    EXPECT_EQ(summary.substr(at + 1, c.line.size()), c.line) << summary;
    // Right after the set's size.
    EXPECT_EQ(summary.rfind("\ndensest set  ", at), summary.rfind('\n', at - 1)) << summary;
}

INSTANTIATE_TEST_SUITE_P(
    Summary, FirstVerticesTest,
    testing::Values(
        first_vertices_case{"WholeSetWhenSmall", k4_with_path, {}, "vertices     0, 1, 2, 3\n"},
        first_vertices_case{"CertifiedGap", k4_with_path, {"--gap", "0.01"}, "vertices     0, 1, 2, 3\n"},
        first_vertices_case{"TenShown", clique_text(10), {}, "vertices     0, 1, 2, 3, 4, 5, 6, 7, 8, 9\n"},
        // Ascending as numbers, as in the set file: 10 and 11 come last.
        first_vertices_case{"MoreThanTen",
                            clique_text(12),
                            {},
                            "vertices     0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ... (all with --output FILE)\n"},
        first_vertices_case{"MoreThanTenWithTheSetOnStandardOutput",
                            clique_text(12),
                            {"--output", "-"},
                            "vertices     0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ... (all on standard output)\n"},
        first_vertices_case{"OriginalIds", "500 30\n7 30\n7 500\n9 7\n9 30\n9 500\n500 1000\n", {},
                            "vertices     7, 9, 30, 500\n"},
        first_vertices_case{"Names", "carol ann\nann bob\nbob carol\ndave ann\ndave bob\ndave carol\ndave eve\n", {},
                            "vertices     ann, bob, carol, dave\n"}));

TEST(FirstVerticesTest, NamesTheSetFileWhenOneIsWritten) {
    const scratch_folder folder;
    const std::string set_file = folder.path("set.txt");
    const auto result = run_densest({"--silent", "--output", set_file}, clique_text(12));
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_NE(result.out.find("\nvertices     0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ... (all in " + set_file + ")\n"),
              std::string::npos)
        << result.out;
    const std::vector<std::string> lines = read_lines(set_file);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[9], "9");
}

// The edges file quotes a name wherever the reader would otherwise take it
// for something else, so that it reads back as the same graph: K5 on five
// such names (a blank first, a double quote first, a comma, a semicolon, a
// blank last) with a tail to z.
TEST(EdgesFileTest, AwkwardNamesReadBackAsTheSameGraph) {
    const std::vector<std::string> quoted = {"\" lead\"", "\"\"\"q\"", "\"a,b\"", "\"c;d\"", "\"t \""};
    std::string csv;
    for (size_t i = 0; i < quoted.size(); ++i)
        for (size_t j = i + 1; j < quoted.size(); ++j) csv += quoted[i] + "," + quoted[j] + "\n";
    csv += "\"t \",z\n";
    const scratch_folder folder;
    const std::string edges = folder.path("edges.txt");
    const auto result = run_densest({"--quiet", "--json", "--edges", edges}, csv);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    EXPECT_EQ(summary.at("vertices"), R"([" lead","\"q","a,b","c;d","t "])");
    // The names are in byte order already: each pair, quoted as in the input.
    std::vector<std::string> expected;
    for (size_t i = 0; i < quoted.size(); ++i)
        for (size_t j = i + 1; j < quoted.size(); ++j) expected.push_back(quoted[i] + "\t" + quoted[j]);
    EXPECT_EQ(read_lines(edges), expected);
    const auto reread = run_densest({"--quiet", "--json", edges});
    ASSERT_TRUE(reread.exited && reread.exit_status == 0) << test_support::describe(reread);
    const auto again = parse_summary(reread.out);
    EXPECT_EQ(again.at("vertices"), summary.at("vertices"));
    EXPECT_EQ(number_of(again, "m"), 10);
    EXPECT_EQ(number_of(again, "n"), 5);
    // The summary's first vertices are quoted the same way.
    const auto text = run_densest({"--quiet"}, csv);
    EXPECT_NE(text.out.find("\nvertices     \" lead\", \"\"\"q\", \"a,b\", \"c;d\", \"t \"\n"), std::string::npos)
        << text.out;
}

// What became of an edge list's first line is said in words, whichever
// way it went, and so is the delimiter; the JSON holds the same.
TEST(SummaryTest, SaysHowTheFirstLineAndTheDelimiterWereRead) {
    struct first_line_case {
        const char* text;
        std::vector<std::string> options;
        const char* input_line;
        const char* first_line;
        const char* json_first_line;
        const char* json_delimiter;
        std::vector<std::string> column_names;
    };
    const std::string k4 = "a,b\na,c\na,d\nb,c\nb,d\nc,d\n";
    const std::vector<first_line_case> cases = {
        {"author,coauthor\n", {}, "(edge list, comma-separated, vertex names)",
         "first line   read as column names: author, coauthor", "column names", ",", {"author", "coauthor"}},
        {"Character A,Character B,weight\n", {}, "(edge list, comma-separated, vertex names)",
         "first line   read as column names: Character A, Character B, weight", "column names", ",",
         {"Character A", "Character B", "weight"}},
        {"x,y\n", {"--header", "no"}, "(edge list, comma-separated, vertex names)", "first line   read as an edge",
         "edge", ",", {}},
        {"", {}, "(edge list, comma-separated, vertex names)", "first line   read as an edge", "edge", ",", {}},
        {"", {"--delimiter", "blank"}, "(edge list, blank-separated, vertex names)", "first line   read as an edge",
         "edge", "blank", {}},
    };
    for (const first_line_case& c : cases) {
        std::string text = c.text + k4;
        // Under blanks, each line is one field: give the K4 with blanks.
        if (!c.options.empty() && c.options[1] == "blank")
            for (char& ch : text) ch = ch == ',' ? ' ' : ch;
        SCOPED_TRACE(text);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("--quiet");
        const auto plain = run_densest(arguments, text);
        ASSERT_TRUE(plain.exited && plain.exit_status == 0) << test_support::describe(plain);
        EXPECT_NE(plain.out.find("input        standard input " + std::string(c.input_line) + "\n"), std::string::npos)
            << plain.out;
        EXPECT_NE(plain.out.find("\n" + std::string(c.first_line) + "\n"), std::string::npos) << plain.out;
        arguments.push_back("--json");
        const auto json = run_densest(arguments, text);
        ASSERT_TRUE(json.exited && json.exit_status == 0) << test_support::describe(json);
        const nlohmann::json summary = nlohmann::json::parse(json.out);
        EXPECT_EQ(summary.at("first_line"), c.json_first_line);
        EXPECT_EQ(summary.at("delimiter"), c.json_delimiter);
        if (c.column_names.empty()) {
            EXPECT_TRUE(summary.at("column_names").is_null());
        } else {
            EXPECT_EQ(summary.at("column_names").get<std::vector<std::string>>(), c.column_names);
        }
    }
    // A count header, in words as well.
    const std::string counted = "4 3\n1 2\n2 3\n3 4\n";
    const auto counts = run_densest({"--quiet"}, counted);
    ASSERT_TRUE(counts.exited && counts.exit_status == 0) << test_support::describe(counts);
    EXPECT_NE(counts.out.find("\nfirst line   read as vertex and edge counts: n = 4, m = 3\n"), std::string::npos) << counts.out;
    const auto counts_json = run_densest({"--quiet", "--json"}, counted);
    ASSERT_TRUE(counts_json.exited && counts_json.exit_status == 0) << test_support::describe(counts_json);
    EXPECT_EQ(nlohmann::json::parse(counts_json.out).at("first_line"), "counts");
    // Other formats have neither.
    const auto native = run_densest({"--quiet", "--json"}, k4_with_path);
    ASSERT_TRUE(native.exited && native.exit_status == 0) << test_support::describe(native);
    const nlohmann::json summary = nlohmann::json::parse(native.out);
    EXPECT_TRUE(summary.at("delimiter").is_null());
    EXPECT_TRUE(summary.at("first_line").is_null());
    const auto text = run_densest({"--quiet"}, k4_with_path);
    EXPECT_EQ(text.out.find("first line"), std::string::npos) << text.out;
}

// The run stops at the first point whose gap is at most the target, and
// not before.
TEST(GapStopTest, StopsAtTheFirstPointWithinTheTarget) {
    for (const char* solver : {"fista", "frankwolfe"}) {
        SCOPED_TRACE(solver);
        scratch_folder folder;
        const auto result = run_densest(
            {"--quiet", "--json", "--solver", solver, "--gap", "0.05", "--trace", folder.path("trace.csv")},
            k4_with_path);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
        const auto summary = parse_summary(result.out);
        const std::vector<trace_line> trace = read_trace(folder.path("trace.csv"));
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(summary.at("stopped_by"), "gap");
        EXPECT_LE(trace.back().gap, 0.05);
        for (size_t k = 0; k + 1 < trace.size(); ++k) EXPECT_GT(trace[k].gap, 0.05) << "iteration " << k;
        EXPECT_EQ(number_of(summary, "iterations"), static_cast<double>(trace.size() - 1));
    }
}

// On this graph (largest degree 4) the solver programs' FISTA step, 0.9 /
// (largest degree), is too long: its iterates oscillate and its upper bound
// stops at about 1.53. densest's own step, from a bound on the largest
// eigenvalue of the Laplacian, converges: the bound closes on the optimum 3/2.
TEST(FistaStepTest, UpperBoundClosesOnK4WithATail) {
    for (const char* solver : {"fista", "fista-parallel"}) {
        SCOPED_TRACE(solver);
        const auto result =
            run_densest({"--json", "--quiet", "--solver", solver, "--gap", "1e-9", "--iterations", "300"}, k4_with_path);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
        const auto summary = parse_summary(result.out);
        EXPECT_EQ(summary.at("stopped_by"), "gap");
        EXPECT_LE(number_of(summary, "upper_bound"), 1.5 * (1.0 + 1e-9));
        EXPECT_GE(number_of(summary, "upper_bound"), 1.5);
        EXPECT_EQ(result.err, "");
    }
}

// A core whose cut needs more memory than the budget: the run says why on
// standard error and in the summary, and gives the certified gap instead.
TEST(ExactModeTest, CoreBeyondTheMemoryBudgetFallsBackToTheCertifiedGap) {
    const auto result = run_densest({"--json", "--memory-budget", "1K", "--gap", "1e-6"}, k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    EXPECT_EQ(summary.at("mode"), "gap");
    EXPECT_EQ(summary.at("optimal"), "false");
    // --gap chose the certified gap before any core was looked at.
    EXPECT_EQ(summary.at("exact_fallback"), "null");

    const std::string reason = "the cut of the 2-core (4 vertices, 6 edges) needs 1.0 MiB, more than the memory "
                               "budget of 1.0 KiB";
    const auto fallback = run_densest({"--json", "--quiet", "--memory-budget", "1K"}, k4_with_path);
    ASSERT_TRUE(fallback.exited && fallback.exit_status == 0) << test_support::describe(fallback);
    const auto fell_back = parse_summary(fallback.out);
    EXPECT_EQ(fell_back.at("mode"), "gap");
    EXPECT_EQ(fell_back.at("optimal"), "false");
    EXPECT_EQ(fell_back.at("exact_fallback"), reason);
    EXPECT_EQ(number_of(fell_back, "core_k"), 2);
    EXPECT_EQ(number_of(fell_back, "flow_rounds"), 0);
    EXPECT_EQ(fell_back.at("stopped_by"), "gap");
    EXPECT_EQ(number_of(fell_back, "density"), 1.5);
    EXPECT_EQ(fallback.err, "densest: note: " + reason + "; the certified gap instead\n");
    const auto text = run_densest({"--silent", "--memory-budget", "1K"}, k4_with_path);
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find("\noptimal      not proved: " + reason + "; certified gap instead\n"), std::string::npos)
        << text.out;
    // A budget that holds the cut proves the optimum.
    const auto enough = parse_summary(run_densest({"--json", "--quiet", "--memory-budget", "2M"}, k4_with_path).out);
    EXPECT_EQ(enough.at("optimal"), "true");
}

// A time limit reached before the first cut keeps the peeling's set, says
// that nothing was proved, and recounts the set as always.
TEST(ExactModeTest, TimeLimitBeforeTheCutKeepsThePeelingsSet) {
    scratch_folder folder;
    const auto result = run_densest({"--json", "--quiet", "--time-limit", "0.000001", "--output",
                                     folder.path("set"), "--trace", folder.path("trace.csv")},
                                    k4_with_path);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    EXPECT_EQ(summary.at("mode"), "exact");
    EXPECT_EQ(summary.at("optimal"), "false");
    EXPECT_EQ(summary.at("stopped_by"), "time");
    EXPECT_EQ(number_of(summary, "flow_rounds"), 0);
    EXPECT_EQ(summary.at("found_by"), "peeling");
    // The peeling's best remainder is the K4, density 3/2; the bound is the
    // largest core number, 3.
    EXPECT_EQ(number_of(summary, "density_num"), 3);
    EXPECT_EQ(number_of(summary, "density_den"), 2);
    EXPECT_EQ(number_of(summary, "upper_bound"), 3);
    EXPECT_EQ(read_lines(folder.path("set")), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(read_trace(folder.path("trace.csv")).size(), 1u);
    const auto text = run_densest({"--quiet", "--time-limit", "0.000001"}, k4_with_path);
    EXPECT_NE(text.out.find("\nstopped      time limit 1e-06 s reached after 0 minimum cuts\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\noptimal      not proved: stopped after 0 minimum cuts\n"), std::string::npos)
        << text.out;
}

// The smallest graphs: no edge at all, and a single edge.
TEST(EdgeCaseTest, GraphWithoutEdgesAndSingleEdge) {
    // Three isolated vertices: every set has density 0, and so has every
    // load, so the gap is 0 at once.
    // The exact mode proves it, and the largest densest set is all three.
    const auto none = run_densest({"--quiet", "--json", "--format", "native"}, "3 0\n");
    ASSERT_TRUE(none.exited && none.exit_status == 0) << test_support::describe(none);
    const auto empty = parse_summary(none.out);
    EXPECT_EQ(number_of(empty, "density"), 0.0);
    EXPECT_EQ(number_of(empty, "upper_bound"), 0.0);
    EXPECT_EQ(empty.at("stopped_by"), "optimal");
    EXPECT_EQ(empty.at("optimal"), "true");
    EXPECT_EQ(number_of(empty, "set_size"), 3.0);
    // The certified gap's bound is 0 too, exactly the density: that proves
    // the optimum as well, and the set is again all three.
    const auto gap = parse_summary(run_densest({"--quiet", "--json", "--gap", "1e-4"}, "3 0\n").out);
    EXPECT_EQ(number_of(gap, "upper_bound"), 0.0);
    EXPECT_EQ(number_of(gap, "iterations"), 0.0);
    EXPECT_EQ(gap.at("stopped_by"), "gap");
    EXPECT_EQ(gap.at("optimal"), "true");
    EXPECT_EQ(number_of(gap, "set_size"), 3.0);
    const auto gap_text = run_densest({"--quiet", "--gap", "1e-4"}, "3 0\n");
    EXPECT_NE(gap_text.out.find("\noptimal      proved: the upper bound equals the density\n"), std::string::npos)
        << gap_text.out;
    // So does the exact mode's bound (the largest core number, 0) when the
    // time limit ends the run before its cut.
    const auto early = parse_summary(run_densest({"--quiet", "--json", "--time-limit", "0.000001"}, "3 0\n").out);
    EXPECT_EQ(early.at("stopped_by"), "time");
    EXPECT_EQ(number_of(early, "flow_rounds"), 0.0);
    EXPECT_EQ(early.at("optimal"), "true");
    EXPECT_EQ(number_of(early, "set_size"), 3.0);

    // One edge 0 - 1, density 1/2: the start gives the edge wholly to one
    // end (bound 1), the optimum splits it in halves; no bound on the way
    // may fall below 1/2.
    for (const char* solver : {"fista", "fista-parallel", "frankwolfe"}) {
        scratch_folder folder;
        const auto one = run_densest({"--quiet", "--json", "--solver", solver, "--iterations", "30", "--trace",
                                      folder.path("trace.csv")},
                                     "0 1\n");
        ASSERT_TRUE(one.exited && one.exit_status == 0) << test_support::describe(one);
        const auto summary = parse_summary(one.out);
        EXPECT_EQ(number_of(summary, "density"), 0.5) << solver;
        for (const trace_line& line : read_trace(folder.path("trace.csv"))) EXPECT_GE(line.upper, 0.5) << solver;
    }
}

// ---- random multigraphs against brute force ---------------------------

struct brute_force_answer {
    std::set<std::pair<int, int>> edges;  // the simple graph, smaller end first
    int64_t self_loops = 0;
    int64_t repeated_pairs = 0;
    double optimum = 0.0;     // max |E(S)| / |S|, as the double of the fraction
    int64_t best_edges = 0;   // the fraction, reduced
    int64_t best_size = 1;
    std::vector<int> largest;  // the union of all sets of that density, ascending
};

// Reads the native text (header, then 2m tokens anywhere), makes it simple,
// and tries every non-empty vertex set (brute_force::densest).
brute_force_answer brute_force(const std::string& text) {
    std::istringstream in(text);
    int64_t n = 0;
    int64_t m = 0;
    in >> n >> m;
    brute_force_answer answer;
    for (int64_t e = 0; e < m; ++e) {
        int u = 0;
        int v = 0;
        in >> u >> v;
        if (u == v) {
            ++answer.self_loops;
        } else if (!answer.edges.insert({std::min(u, v), std::max(u, v)}).second) {
            ++answer.repeated_pairs;
        }
    }
    const std::vector<std::pair<int, int>> edges(answer.edges.begin(), answer.edges.end());
    const brute_force::answer found = brute_force::densest(static_cast<int>(n), edges);
    answer.optimum = static_cast<double>(found.edges) / static_cast<double>(found.vertices);
    answer.best_edges = found.edges;
    answer.best_size = found.vertices;
    answer.largest.assign(found.largest.begin(), found.largest.end());
    return answer;
}

class RandomGraphTest : public testing::TestWithParam<const char*> {};

TEST_P(RandomGraphTest, IntervalHoldsTheOptimumAndTheSetRecounts) {
    for (uint64_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test_support::random_graph_shape shape;
        shape.max_vertices = 10;
        shape.max_edges = 24;
        const std::string text = test_support::random_graph_text(seed, shape);
        const brute_force_answer answer = brute_force(text);

        scratch_folder folder;
        // The generator sometimes puts two edges on a line: the native
        // format is named, not detected.
        const auto result =
            run_densest({"--quiet", "--json", "--format", "native", "--solver", GetParam(), "--gap", "0",
                         "--iterations", "60", "--trace", folder.path("trace.csv"), "--output", folder.path("set")},
                        text);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result) << text;
        const auto summary = parse_summary(result.out);
        EXPECT_EQ(number_of(summary, "self_loops_dropped"), answer.self_loops);
        EXPECT_EQ(number_of(summary, "repeated_pairs_dropped"), answer.repeated_pairs);
        EXPECT_EQ(number_of(summary, "m"), static_cast<double>(answer.edges.size()));

        for (const trace_line& line : read_trace(folder.path("trace.csv"))) {
            EXPECT_LE(line.lower, answer.optimum) << "iteration " << line.iteration << "\n" << text;
            EXPECT_GE(line.upper, answer.optimum) << "iteration " << line.iteration << "\n" << text;
        }
        // The set, recounted here from the simple graph.
        std::set<int> members;
        for (const std::string& id : read_lines(folder.path("set"))) members.insert(std::stoi(id));
        int64_t inside = 0;
        for (const auto& [u, v] : answer.edges) inside += members.count(u) && members.count(v);
        ASSERT_FALSE(members.empty());
        EXPECT_EQ(static_cast<double>(inside) / static_cast<double>(members.size()), number_of(summary, "density"));
        EXPECT_EQ(inside, number_of(summary, "set_edges"));
    }
}

// The exact mode (the default) on random multigraphs of up to 14 vertices:
// the fraction and the largest densest set of brute force, from a peeling
// start that is often not optimal, so that rounds which find a denser set
// run too; the trace ends at the optimum with gap 0.
TEST(ExactRandomGraphTest, ProvesTheBruteForceOptimumAndReportsTheLargestDensestSet) {
    int64_t improving_rounds = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test_support::random_graph_shape shape;
        shape.max_vertices = 14;
        shape.max_edges = 40;
        const std::string text = test_support::random_graph_text(seed, shape);
        const brute_force_answer answer = brute_force(text);

        scratch_folder folder;
        const auto result = run_densest({"--quiet", "--json", "--format", "native", "--trace",
                                         folder.path("trace.csv"), "--output", folder.path("set")},
                                        text);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result) << text;
        const auto summary = parse_summary(result.out);
        EXPECT_EQ(summary.at("mode"), "exact");
        EXPECT_EQ(summary.at("optimal"), "true");
        EXPECT_EQ(summary.at("stopped_by"), "optimal");
        EXPECT_EQ(number_of(summary, "density_num"), answer.best_edges) << text;
        EXPECT_EQ(number_of(summary, "density_den"), answer.best_size) << text;
        EXPECT_EQ(number_of(summary, "density"), answer.optimum);
        EXPECT_EQ(number_of(summary, "upper_bound"), answer.optimum);

        std::vector<int> members;
        for (const std::string& id : read_lines(folder.path("set"))) members.push_back(std::stoi(id));
        EXPECT_EQ(members, answer.largest) << text;

        const std::vector<trace_line> trace = read_trace(folder.path("trace.csv"));
        ASSERT_EQ(trace.size(), static_cast<size_t>(number_of(summary, "flow_rounds")) + 1);
        EXPECT_EQ(trace.back().lower, answer.optimum);
        EXPECT_EQ(trace.back().upper, answer.optimum);
        EXPECT_EQ(trace.back().gap, 0.0);
        for (const trace_line& line : trace) {
            EXPECT_LE(line.lower, answer.optimum) << "line " << line.iteration;
            EXPECT_GE(line.upper, answer.optimum) << "line " << line.iteration;
        }
        improving_rounds += static_cast<int64_t>(number_of(summary, "flow_rounds")) - 1;
    }
    EXPECT_GE(improving_rounds, 10);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, RandomGraphTest, testing::Values("fista", "fista-parallel", "frankwolfe"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             std::string name = param_info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
