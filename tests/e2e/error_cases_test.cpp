// What the programs do with bad arguments, rejected input and a standard
// output that goes away: the exit status, what standard error says, and
// how far standard output got.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_text.h"
#include "programs.h"
#include "table_rows.h"

namespace {

using test_support::fista_parallel_solver;
using test_support::fista_solver;
using test_support::frankwolfe_solver;
using test_support::mask_times;
using test_support::process_result;
using test_support::program;

using test_support::all_programs;
size_t line_count(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// ---------------------------------------------------------------------------
// Usage errors: checked before anything is read or printed, exit status 2.

struct usage_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;  // a part of standard error
    bool fista_only;      // frankwolfe_solver does not read the second argument
};

std::ostream& operator<<(std::ostream& out, const usage_case& c) { return out << c.name; }

const std::vector<usage_case> usage_cases = {
    {"MissingIterations", {}, "missing ITERATIONS", false},
    {"IterationsAbove32Bits", {"99999999999"}, "ITERATIONS", false},
    {"IterationsJustAbove32Bits", {"2147483648"}, "ITERATIONS", false},
    {"IterationsBelow32Bits", {"-2147483649"}, "ITERATIONS", false},
    {"DensityPeriodZero", {"2", "0"}, "DENSITY_PERIOD", true},
    {"DensityPeriodWithoutDigits", {"2", "abc"}, "DENSITY_PERIOD", true},
    {"DensityPeriodAbove32Bits", {"2", "99999999999"}, "DENSITY_PERIOD", true},
};

class UsageError : public testing::TestWithParam<usage_case> {};

TEST_P(UsageError, ExitsWithStatus2AndPrintsNothing) {
    const usage_case& c = GetParam();
    for (const program& p : all_programs) {
        if (c.fista_only && !p.reads_density_period) continue;
        SCOPED_TRACE(p.name);
        // A valid graph on standard input: the arguments alone are at fault.
        const process_result result = test_support::run(p, c.arguments, "2 1\n0 1\n");
        ASSERT_TRUE(result.exited) << describe(result);
        EXPECT_EQ(result.exit_status, 2) << describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: "), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageError, testing::ValuesIn(usage_cases), test_support::row_name());

// ---------------------------------------------------------------------------
// Arguments that parse as strtol does: the digits up to the first other
// character, 0 without digits. Each run must print exactly what the plain
// spelling prints.

struct argument_case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> plain;
    int iterations;  // the number of blocks the plain spelling gives
    bool fista_only;
};

std::ostream& operator<<(std::ostream& out, const argument_case& c) { return out << c.name; }

const std::vector<argument_case> argument_cases = {
    {"IterationsWithoutDigits", {"abc"}, {"0"}, 0, false},
    {"IterationsDigitsThenLetters", {"12x"}, {"12"}, 12, false},
    {"IterationsBlanksAndSign", {"  +3"}, {"3"}, 3, false},
    {"NegativeIterations", {"-7"}, {"0"}, 0, false},
    {"DensityPeriodDigitsThenLetters", {"5", "3rd"}, {"5", "3"}, 5, true},
    {"NegativeDensityPeriod", {"5", " -3"}, {"5", "3"}, 5, true},
    {"DensityPeriodOmitted", {"5"}, {"5", "1"}, 5, true},
    {"ThirdArgumentIgnored", {"5", "3", "junk"}, {"5", "3"}, 5, true},
};

class ArgumentParsing : public testing::TestWithParam<argument_case> {};

TEST_P(ArgumentParsing, SameOutputAsThePlainSpelling) {
    const argument_case& c = GetParam();
    // The density-period graph of the golden tests, where the period shows.
    const std::string input = "6 7\n0 2\n3 0\n4 2\n1 3\n0 1\n1 2\n5 1\n";
    for (const program& p : all_programs) {
        if (c.fista_only && !p.reads_density_period) continue;
        SCOPED_TRACE(p.name);
        // Two threads are plenty for a graph of six vertices.
        const process_result given = test_support::run(p, c.arguments, input, {"OMP_NUM_THREADS=2"});
        const process_result plain = test_support::run(p, c.plain, input, {"OMP_NUM_THREADS=2"});
        ASSERT_TRUE(given.exited && given.exit_status == 0) << describe(given);
        ASSERT_TRUE(plain.exited && plain.exit_status == 0) << describe(plain);
        EXPECT_EQ(mask_times(given.out), mask_times(plain.out));
        const std::string last = "\nIteration=" + std::to_string(c.iterations) + "\n";
        const std::string beyond = "\nIteration=" + std::to_string(c.iterations + 1) + "\n";
        if (c.iterations > 0) {
            EXPECT_NE(plain.out.find(last), std::string::npos) << plain.out;
        }
        EXPECT_EQ(plain.out.find(beyond), std::string::npos) << plain.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgumentParsing, testing::ValuesIn(argument_cases), test_support::row_name());

// ---------------------------------------------------------------------------
// Rejected input: exit status 1, one line "<program>: <message>" on standard
// error, and nothing on standard output after the first line (no timing
// line, no solver output).

struct input_case {
    const char* name;
    const char* input;
    std::vector<const char*> message_parts;  // each must be in standard error
};

std::ostream& operator<<(std::ostream& out, const input_case& c) { return out << c.name; }

const std::vector<input_case> input_cases = {
    {"EmptyInput", "", {"line 1", "ended"}},
    {"WhiteSpaceOnly", " \n\t\n", {"ended"}},
    {"HeaderWithoutEdges", "2 1\n", {"ended"}},
    {"HeaderWithoutEdgeCount", "2\n", {"ended"}},
    {"NegativeVertexCount", "-1 0\n", {"line 1", "-1"}},
    {"NegativeEdgeCount", "2 -1\n", {"line 1", "-1"}},
    {"NonNumericVertexCount", "x 0\n", {"line 1", "'x'"}},
    {"NonNumericEdgeCount", "2\ny\n", {"line 2", "'y'"}},
    {"SignOnlyVertexCount", "- 0\n", {"line 1"}},
    {"SignOnlyAtEndOfInput", "2 +", {"line 1"}},
    {"VertexCountBeyond64Bits", "99999999999999999999 0\n", {"line 1", "64-bit"}},
    {"VertexCountBelow64Bits", "-9223372036854775809 0\n", {"line 1", "64-bit"}},
    {"EdgeCountBeyond64Bits", "2 18446744073709551616\n", {"line 1", "64-bit"}},
    {"VertexCountAbove31Bits", "2147483648 0\n", {"line 1", "2147483648"}},
    {"EdgeCountAbove2To30", "2 1073741825\n", {"line 1", "1073741825"}},
    {"EndpointEqualToVertexCount", "2 1\n0 2\n", {"line 2", "2"}},
    {"NegativeEndpoint", "2 1\n-1 0\n", {"line 2", "-1"}},
    {"EndpointBeyond32Bits", "2 1\n0 4294967296\n", {"line 2"}},
    {"EndpointOutOfRangeAfterEmptyLines", "3 2\n0 1\n\n\n1 3\n", {"line 5", "3"}},
    // Glued text ends the token; the next token due then starts with it.
    {"LettersGluedToEarlierEndpoint", "20 2\n12abc 1\n0 1\n", {"line 2", "'a'"}},
    {"HexEndpoint", "20 2\n0x10 1\n0 1\n", {"line 2", "'x'"}},
    {"GluedTextOnEarlierEdgeLine", "2 2\n0 1x\n0 1\n", {"line 2", "'x'"}},
    // A token that ends exactly at the end of input, with the next one due.
    {"EdgeListCutMidPair", "2 2\n0 1\n1", {"ended"}},
    {"HeaderCutAfterVertexCount", "2", {"line 1", "ended"}},
    {"EdgeListCutMidPairWithLineBreak", "2 2\n0 1\n1\n", {"ended"}},
    {"MoreReferenceLinesThanVertices", "2 1\n0 1\n0.5\n0.5\n0.5\n", {"line 5", "reference"}},
    {"ReferenceLineWithNoVertices", "0 0\n1\n", {"line 2", "reference"}},
    {"EmptyReferenceLine", "2 1\n0 1\n\n", {"stod", "line 3"}},
    {"EmptyLineBeforeReferenceLoads", "2 1\n0 1\n\n0.5\n", {"stod", "line 3"}},
    {"EmptyLineAtEndOfReferenceLoads", "2 1\n0 1\n0.5\n\n", {"stod", "line 4"}},
    {"SpacesOnlyReferenceLine", "2 1\n0 1\n0.5\n   \n", {"stod", "line 4"}},
    {"TextReferenceLine", "2 1\n0 1\nabc\n", {"stod", "line 3"}},
    {"ReferenceUnderflow", "2 1\n0 1\n0.5\n1e-400\n", {"stod", "line 4"}},
    {"ReferenceOverflow", "2 1\n0 1\n1e400\n", {"stod", "line 3"}},
    {"ReferenceNegativeOverflow", "2 1\n0 1\n-1e400\n", {"stod", "line 3"}},
    {"EmptyReferenceLineAfterNoEdges", "2 0\n1\n\n", {"stod", "line 3"}},
};

class RejectedInput : public testing::TestWithParam<input_case> {};

TEST_P(RejectedInput, OneErrorLineAndNoTimingLine) {
    const input_case& c = GetParam();
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        const process_result result = test_support::run(p, {"2"}, c.input);
        ASSERT_TRUE(result.exited) << describe(result);
        EXPECT_EQ(result.exit_status, 1) << describe(result);
        EXPECT_EQ(result.out, "Starting Graph reading\n");
        EXPECT_EQ(line_count(result.err), 1u) << result.err;
        EXPECT_TRUE(!result.err.empty() && result.err.back() == '\n') << result.err;
        EXPECT_EQ(result.err.rfind(std::string(p.name) + ": ", 0), 0u) << result.err;
        for (const char* part : c.message_parts) EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RejectedInput, testing::ValuesIn(input_cases), test_support::row_name());

// ---------------------------------------------------------------------------
// Standard output closed early, as `program 100 < graph | head -3` does.
// The graph has 200000 vertices, so one load-vector line is larger than any
// pipe can hold: the program is certain to write after the reader has gone,
// and the default SIGPIPE action must end it there, without a word on
// standard error (no crash report, no sanitizer report).

std::string medium_graph() {
    constexpr int n = 200000;
    constexpr int m = 300000;
    test_support::random_stream random{12345};
    std::string text = std::to_string(n) + " " + std::to_string(m) + "\n";
    for (int e = 0; e < m; ++e) {
        text += std::to_string(random.below(n));
        text += ' ';
        text += std::to_string(random.below(n));
        text += '\n';
    }
    return text;
}

TEST(BrokenPipe, EndsQuietlyBySigpipe) {
    const std::string input = medium_graph();
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        test_support::process_options options;
        options.input = input;
        options.close_stdout_after_lines = 3;
        const process_result result = test_support::run_process(p.path, {"100"}, options);
        ASSERT_FALSE(result.hung) << describe(result);
        EXPECT_FALSE(result.exited) << describe(result);
        EXPECT_EQ(result.signal, SIGPIPE) << describe(result);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.rfind("Starting Graph reading\nTime for reading input is ", 0), 0u);
    }
}

// ---------------------------------------------------------------------------
// Started with standard error closed (as from cron or a daemon): standard
// output is what it is with standard error open, for a run and for
// rejected input.

TEST(ClosedStandardError, SameStandardOutput) {
    const std::string graph = "6 8\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n";
    const std::string rejected = "2 1\n0 5\n";
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        for (const std::string& input : {graph, rejected}) {
            const process_result open_error = test_support::run(p, {"3"}, input);
            test_support::process_options options;
            options.input = input;
            options.closed_descriptors = {2};
            const process_result closed_error = test_support::run_process(p.path, {"3"}, options);
            ASSERT_TRUE(closed_error.exited) << describe(closed_error);
            EXPECT_EQ(closed_error.exit_status, open_error.exit_status);
            EXPECT_EQ(mask_times(closed_error.out), mask_times(open_error.out));
        }
    }
}

}  // namespace
