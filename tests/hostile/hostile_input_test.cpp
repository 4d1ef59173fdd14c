// Extreme input end to end: hundreds of megabytes of white space, lines of
// 100 MB, vertex counts and edge lists the memory cannot hold, binary
// garbage, NUL bytes, CRLF files, 1000-digit tokens, tokens across the
// reader's block boundaries and a standard input that cannot be read.
//
// Valid input must give exactly the output of the same graph written
// plainly (times masked); rejected input must end with exit status 1, one
// printable line "<program>: <message>" on standard error naming the input
// line, and standard output holding only "Starting Graph reading".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graph_text.h"
#include "measured_run.h"
#include "memory_limit.h"
#include "programs.h"
#include "sanitized_build.h"
#include "table_rows.h"

namespace {

using hostile::measured_options;
using hostile::measured_result;
using hostile::run_measured;
using hostile::temporary_file;
using test_support::describe;
using test_support::fista_parallel_solver;
using test_support::fista_solver;
using test_support::frankwolfe_solver;
using test_support::mask_times;
using test_support::process_result;
using test_support::program;

using test_support::all_programs;
constexpr uint64_t mib = uint64_t{1} << 20;

// The masked standard output of a normal run on `plain`, which must succeed.
std::string plain_output(const program& p, const std::string& plain) {
    const process_result result = test_support::run(p, {"2"}, plain);
    EXPECT_TRUE(result.exited && result.exit_status == 0) << p.name << " on the plain input: " << describe(result);
    return mask_times(result.out);
}

void expect_same_output(const process_result& result, const program& p, const std::string& plain) {
    ASSERT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.exit_status, 0) << describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(mask_times(result.out), plain_output(p, plain));
}

// Exit status 1, nothing on standard output after the first line, and one
// line of printable text on standard error: "<program>: " and a message
// that holds `part` and, when `line` is not 0, names that input line.
void expect_rejected(const process_result& result, const program& p, int64_t line, const std::string& part) {
    ASSERT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "Starting Graph reading\n");
    const std::string& err = result.err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n');
    for (size_t i = 0; i + 1 < err.size(); ++i) {
        const auto c = static_cast<unsigned char>(err[i]);
        EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << "byte " << static_cast<int>(c) << " at " << i << " in: " << err;
    }
    EXPECT_EQ(err.rfind(std::string(p.name) + ": ", 0), 0u) << err;
    if (line != 0) {
        EXPECT_NE(err.find("input line " + std::to_string(line) + ": "), std::string::npos) << err;
    }
    EXPECT_NE(err.find(part), std::string::npos) << err;
}

// ---------------------------------------------------------------------------
// Large files, written to a temporary file piece by piece. Each case runs
// one program (they share the reader and the entry, so the cases go round
// the three programs instead of tripling the time).

struct piece {
    std::string text;
    uint64_t repeat;
};

struct file_case {
    const char* name;
    std::vector<piece> pieces;
    bool valid;
    std::string plain;    // valid: the same graph written plainly
    int64_t line;         // rejected: the input line the message names
    std::string message;  // rejected: a part of the message
    uint64_t peak_rss_mib;  // bound on the program's peak memory, 0: none
};

std::ostream& operator<<(std::ostream& out, const file_case& c) { return out << c.name; }

// 1024 bytes: every white-space byte but the line break, then a line break.
std::string white_space_line() {
    static const char blanks[] = {' ', '\t', ' ', '\v', ' ', '\f', ' ', '\r'};
    std::string line;
    for (int i = 0; i < 1023; ++i) line += blanks[i % 8];
    return line + "\n";
}

// 300 MiB of white space in 307200 lines.
constexpr uint64_t white_space_lines = 300 * 1024;
// 100 MB on one line.
constexpr uint64_t long_line = 100000000;

std::vector<file_case> file_cases() {
    const std::string blank = white_space_line();
    const uint64_t half = white_space_lines / 2;
    return {
        // The reader must stream: its memory stays far below the input size.
        {"WhiteSpaceThenEmptyGraph", {{blank, white_space_lines}, {"0 0\n", 1}}, true, "0 0\n", 0, "", 64},
        {"WhiteSpaceOnly", {{blank, white_space_lines}}, false, "", white_space_lines + 1, "ended", 64},
        {"WhiteSpaceInsideEdges",
         {{"3 2\n0", 1}, {blank, half}, {"1\n1", 1}, {blank, half}, {"2\n0.5\n", 1}},
         true, "3 2\n0 1\n1 2\n0.5\n", 0, "", 64},
        // The line number still counts every break of the white space.
        {"EndpointOutOfRangeAfterWhiteSpace",
         {{"3 2\n0 1\n", 1}, {blank, white_space_lines}, {"1 3\n", 1}},
         false, "", white_space_lines + 3, "endpoint 3", 64},

        // A line of 100 MB as the discarded rest of the last edge line.
        {"LongRestOfLastEdgeLine", {{"2 1\n0 1", 1}, {"x", long_line}, {"\n0.5\n", 1}}, true, "2 1\n0 1\n0.5\n", 0,
         "", 0},
        {"LongRestOfLastEdgeLineAtEndOfInput", {{"2 1\n0 1 ", 1}, {"#", long_line}}, true, "2 1\n0 1\n", 0, "", 0},
        // A line of 100 MB as a reference line: without a number it fails
        // the conversion, starting with one it is valid.
        {"LongReferenceLineOfSpaces", {{"2 1\n0 1\n", 1}, {" ", long_line}, {"\n", 1}}, false, "", 3, "stod", 0},
        {"LongReferenceLineOfText", {{"2 1\n0 1\n", 1}, {"abc", long_line / 3}}, false, "", 3, "stod", 0},
        {"LongReferenceLineAfterNumber", {{"2 1\n0 1\n0.25", 1}, {"x", long_line}, {"\n", 1}}, true,
         "2 1\n0 1\n0.25\n", 0, "", 0},
        {"LongReferenceLineSpacesThenNumber", {{"2 1\n0 1\n", 1}, {" ", long_line}, {"0.25 1\n", 1}}, true,
         "2 1\n0 1\n0.25\n", 0, "", 0},
        {"LongReferenceNumberOverflows", {{"2 1\n0 1\n1", 1}, {"0", long_line}, {"\n", 1}}, false, "", 3, "stod",
         0},
        // 100 million digits after the point round to the double nearest 1/3.
        {"LongReferenceMantissa", {{"2 1\n0 1\n0.", 1}, {"3", long_line}}, true,
         "2 1\n0 1\n0.33333333333333333333333333\n", 0, "", 0},
    };
}

class LargeFile : public testing::TestWithParam<file_case> {};

TEST_P(LargeFile, StreamsThroughTheReader) {
    const file_case& c = GetParam();
    const std::vector<file_case> all = file_cases();
    size_t index = 0;
    while (std::string(all[index].name) != c.name) ++index;
    const program& p = all_programs[index % all_programs.size()];
    SCOPED_TRACE(p.name);

    temporary_file input;
    for (const piece& part : c.pieces) input.append(part.text, part.repeat);
    measured_options options;
    options.input_path = input.path();
    const measured_result result = run_measured(p.path, {"2"}, options);
    ASSERT_FALSE(result.hung) << describe(result);
    if (c.valid)
        expect_same_output(result, p, c.plain);
    else
        expect_rejected(result, p, c.line, c.message);
    if (c.peak_rss_mib != 0) {
        EXPECT_LT(static_cast<uint64_t>(result.peak_rss_kib), c.peak_rss_mib * 1024)
            << "peak resident memory " << result.peak_rss_kib << " KiB for " << input.size() / mib << " MiB of input";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeFile, testing::ValuesIn(file_cases()), test_support::row_name());

// ---------------------------------------------------------------------------
// Memory the machine cannot give: a clean "out of memory" line and exit
// status 1, never an abort, a kill or gigabytes touched.

constexpr uint64_t peak_rss_bound_mib = 64;

#ifdef DSG_SANITIZED
constexpr bool address_space_can_be_limited = false;  // AddressSanitizer reserves terabytes of it
#else
constexpr bool address_space_can_be_limited = true;
#endif

// A vertex count whose arrays cannot be had is refused before anything is
// allocated: the header alone, and a peak of a few megabytes.
struct vertex_count_case {
    const char* name;
    const char* header;
    uint64_t address_space_limit_mib;  // 0: none, the machine's size decides
};

std::ostream& operator<<(std::ostream& out, const vertex_count_case& c) { return out << c.name; }

const vertex_count_case vertex_count_cases[] = {
    // 2^31 - 1 vertices need 32 GiB for the offsets and reference loads.
    {"LargestVertexCount", "2147483647 0\n", 0},
    // 1.6 GB of vertex arrays: a user's address-space limit (ulimit -v)
    // counts as the machine's size.
    {"VertexCountAboveTheAddressSpaceLimit", "100000000 0\n", 1024},
};

class OutOfMemoryVertexCount : public testing::TestWithParam<vertex_count_case> {};

TEST_P(OutOfMemoryVertexCount, RefusedBeforeAnythingIsAllocated) {
    const vertex_count_case& c = GetParam();
    if (c.address_space_limit_mib == 0 && memory_budget_bytes() >= 16 * (uint64_t{2147483647} + 1))
        GTEST_SKIP() << "this machine could hold 2^31 - 1 vertices";
    if (c.address_space_limit_mib != 0 && !address_space_can_be_limited)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no address-space limit is possible";
    temporary_file input;
    input.append(c.header);
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        measured_options options;
        options.input_path = input.path();
        options.address_space_limit = c.address_space_limit_mib * mib;
        const measured_result result = run_measured(p.path, {"2"}, options);
        expect_rejected(result, p, 0, "out of memory");
        EXPECT_LT(static_cast<uint64_t>(result.peak_rss_kib), peak_rss_bound_mib * 1024);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfMemoryVertexCount, testing::ValuesIn(vertex_count_cases),
                         test_support::row_name());

// 8 million edges: reading them takes about 200 MB, the solvers need
// 400 MB (Frank-Wolfe) to 600 MB (FISTA) more. Under a limit the same line
// and exit status, and no iteration reported.
struct edges_case {
    const char* name;
    uint64_t address_space_limit_mib;
    std::string stdout_start;  // standard output, times masked, starts so
    bool stdout_ends_there;    // and holds nothing more
};

std::ostream& operator<<(std::ostream& out, const edges_case& c) { return out << c.name; }

const edges_case edges_cases[] = {
    {"WhileReadingTheEdges", 128, "Starting Graph reading\n", true},
    // the graph is read, the solver's own vectors do not fit
    {"WhileSettingUpTheSolver", 300, test_support::start_up_lines, false},
};

class OutOfMemoryWithEdges : public testing::TestWithParam<edges_case> {
protected:
    static void SetUpTestSuite() {
        input_ = new temporary_file;
        input_->append("2 8000000\n");
        input_->append("0 1\n", 8000000);
    }
    static void TearDownTestSuite() {
        delete input_;
        input_ = nullptr;
    }
    static temporary_file* input_;
};

temporary_file* OutOfMemoryWithEdges::input_ = nullptr;

TEST_P(OutOfMemoryWithEdges, OneLineAndNoIteration) {
    const edges_case& c = GetParam();
    if (!address_space_can_be_limited)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no address-space limit is possible";
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        measured_options options;
        options.input_path = input_->path();
        options.address_space_limit = c.address_space_limit_mib * mib;
        const measured_result result = run_measured(p.path, {"2"}, options);
        ASSERT_TRUE(result.exited) << describe(result);
        EXPECT_EQ(result.exit_status, 1);
        const std::string out = mask_times(result.out);
        EXPECT_EQ(out.rfind(c.stdout_start, 0), 0u) << result.out;
        if (c.stdout_ends_there) {
            EXPECT_EQ(out, c.stdout_start);
        }
        EXPECT_EQ(out.find("Iteration="), std::string::npos) << result.out;
        EXPECT_EQ(result.err, std::string(p.name) + ": out of memory\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfMemoryWithEdges, testing::ValuesIn(edges_cases), test_support::row_name());

// ---------------------------------------------------------------------------
// Small inputs with NUL bytes, carriage returns and 1000-digit tokens.

struct small_case {
    const char* name;
    std::string input;
    bool valid;
    std::string plain;    // valid: the same graph written plainly
    int64_t line;         // rejected: the input line the message names
    std::string message;  // rejected: a part of the message
};

std::ostream& operator<<(std::ostream& out, const small_case& c) { return out << c.name; }

std::string nul(const char* before, const char* after) { return std::string(before) + '\0' + after; }

std::vector<small_case> small_cases() {
    const std::string zeros(998, '0');
    return {
        // A NUL byte is neither white space nor a digit: it ends a token and
        // is reported by its code where a token is due.
        {"NulBeforeHeader", nul("", "2 1\n0 1\n"), false, "", 1, "0x00"},
        {"NulGluedToVertexCount", nul("2", " 1\n0 1\n"), false, "", 1, "0x00"},
        {"NulWhereAnEdgeIsDue", nul("3 2\n0 1\n", " 1 2\n"), false, "", 3, "0x00"},
        {"NulGluedToEarlierEndpoint", nul("3 2\n0 1", "\n1 2\n"), false, "", 2, "0x00"},
        {"OnlyNulBytes", std::string(1000, '\0'), false, "", 1, "0x00"},
        // After the last endpoint it is part of the discarded rest of the
        // line; in a reference line the conversion stops at it.
        {"NulAfterLastEndpoint", nul("2 1\n0 1", " junk\n0.5\n"), true, "2 1\n0 1\n0.5\n", 0, ""},
        {"NulInsideReferenceLine", nul("2 1\n0 1\n0.5", "7\n0.25\n"), true, "2 1\n0 1\n0.5\n0.25\n", 0, ""},
        {"NulStartingReferenceLine", nul("2 1\n0 1\n", "0.5\n"), false, "", 3, "stod"},

        // Carriage returns are white space between tokens and ignored after
        // a reference value; a line of just "\r" has no number.
        {"CrlfThroughout", "3 2\r\n0 1\r\n1 2\r\n0.5\r\n0.25\r\n", true, "3 2\n0 1\n1 2\n0.5\n0.25\n", 0, ""},
        {"CrlfWithoutFinalLineBreak", "3 2\r\n0 1\r\n1 2\r\n0.5\r\n0.25", true, "3 2\n0 1\n1 2\n0.5\n0.25\n", 0,
         ""},
        {"CrlfEmptyReferenceLine", "2 1\r\n0 1\r\n\r\n", false, "", 3, "stod"},
        {"CrlfLineNumberOfBadEndpoint", "3 2\r\n0 1\r\n\r\n1 3\r\n", false, "", 4, "endpoint 3"},
        // Without "\n" everything after the last endpoint is one line, the
        // discarded rest: no reference loads.
        {"CarriageReturnsOnly", "2 1\r0 1\r0.5\r", true, "2 1\n0 1\n", 0, ""},
        {"EveryWhiteSpaceByte", "3\v2\f0\t1\r1 \r\n2\n", true, "3 2\n0 1\n1 2\n", 0, ""},

        // Tokens of 1000 digits.
        {"VertexCountOf1000Digits", "1" + std::string(999, '0') + " 0\n", false, "", 1, "64-bit"},
        {"EdgeCountOf1000Digits", "2 " + std::string(1000, '9') + "\n", false, "", 1, "64-bit"},
        {"EndpointOf1000Digits", "2 1\n0\n" + std::string(1000, '7') + "\n", false, "", 3, "endpoint"},
        {"VertexCountOf1000DigitsLeadingZeros", zeros + "02 1\n0 1\n", true, "2 1\n0 1\n", 0, ""},
        {"NegativeZeroOf1000Digits", "-" + zeros + "00 0\n", true, "0 0\n", 0, ""},
        {"EndpointOf1000DigitsLeadingZeros", "2 1\n" + zeros + "01 +" + zeros + "00\n", true, "2 1\n1 0\n", 0, ""},
    };
}

class SmallInput : public testing::TestWithParam<small_case> {};

TEST_P(SmallInput, ExactOutcome) {
    const small_case& c = GetParam();
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        const process_result result = test_support::run(p, {"2"}, c.input);
        if (c.valid)
            expect_same_output(result, p, c.plain);
        else
            expect_rejected(result, p, c.line, c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallInput, testing::ValuesIn(small_cases()), test_support::row_name());

// ---------------------------------------------------------------------------
// Binary garbage from a fixed seed: rejected with one printable line, no
// crash, no sanitizer report; nothing of the input is echoed raw.

std::string random_bytes(uint64_t seed, size_t size) {
    test_support::random_stream random{seed};
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random.next() >> 56);
    return bytes;
}

struct garbage_case {
    const char* name;
    std::string prefix;    // valid text before the garbage
    std::string alphabet;  // the bytes the garbage is drawn from; empty: all
    uint64_t seed;
    size_t size;
};

std::ostream& operator<<(std::ostream& out, const garbage_case& c) { return out << c.name; }

const std::string integer_bytes = "0123456789     \n\n\t+";
const std::string number_bytes = "01234567890123456789.+-eExXpPinfa \t\r\n\n\n";

const std::vector<garbage_case> garbage_cases = {
    {"Bytes1", "", "", 1, 1},
    {"Bytes100", "", "", 2, 100},
    {"Bytes64K", "", "", 3, 65536},
    {"Bytes8M", "", "", 4, 8 << 20},  // more than one block of the reader
    {"AfterHeader", "5 3\n", "", 5, 65536},
    {"AsReferenceLines", "2 1\n0 1\n", "", 6, 65536},
    // Garbage made of the bytes numbers are made of gets further: many
    // endpoints or reference values are read before one is refused (an
    // endpoint too large or negative, text glued to a token, a line that is
    // no number, more lines than vertices).
    {"IntegerBytesAsEdges", "1000000 1000000\n", integer_bytes, 7, 1 << 20},
    {"NumberBytesAsReferenceLines", "1000 0\n", number_bytes, 8, 1 << 20},
};

class BinaryGarbage : public testing::TestWithParam<garbage_case> {};

TEST_P(BinaryGarbage, RejectedWithOnePrintableLine) {
    const garbage_case& c = GetParam();
    std::string garbage = random_bytes(c.seed, c.size);
    if (!c.alphabet.empty())
        for (char& byte : garbage) byte = c.alphabet[static_cast<unsigned char>(byte) % c.alphabet.size()];
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        const process_result result = test_support::run(p, {"2"}, c.prefix + garbage);
        expect_rejected(result, p, 0, "input line ");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryGarbage, testing::ValuesIn(garbage_cases), test_support::row_name());

// ---------------------------------------------------------------------------
// Tokens, blanks and reference lines across the reader's block boundaries:
// every endpoint padded with a varying number of leading zeros and
// separated by varying white space, so that over 20 MB the boundaries of
// the 4 MiB blocks (from a file) and of the pipe's pieces fall inside
// numbers, signs, blank runs and reference lines. The output must be that
// of the plain graph.

struct padded_graph {
    std::string plain;
    std::string padded;
};

padded_graph make_padded_graph() {
    constexpr int n = 40;
    constexpr int m = 400000;
    test_support::random_stream random{2024};
    padded_graph g;
    g.plain = std::to_string(n) + " " + std::to_string(m) + "\n";
    g.padded = "+" + std::string(17, '0') + std::to_string(n) + " \t " + std::to_string(m) + "\r\n";
    static const char* separators[] = {" ", "\t", "  ", "\r\n", "\n", " \n ", "\v", "\f "};
    for (int e = 0; e < m; ++e) {
        const uint64_t u = random.below(n);
        const uint64_t v = random.below(n);
        g.plain += std::to_string(u) + " " + std::to_string(v) + "\n";
        for (const uint64_t end : {u, v}) {
            if (random.below(4) == 0) g.padded += '+';
            g.padded += std::string(random.below(24), '0') + std::to_string(end);
            g.padded += separators[random.below(8)];
        }
    }
    g.padded += "\n";  // ends the line of the last endpoint
    for (int j = 0; j < n; ++j) {
        const std::string value = std::to_string(j) + ".125e-" + std::to_string(j % 7);
        g.plain += value + "\n";
        g.padded += std::string(random.below(200000), ' ') + value + " trailing text\r\n";
    }
    return g;
}

TEST(BlockBoundaries, PaddedGraphGivesThePlainOutput) {
    const padded_graph g = make_padded_graph();
    temporary_file file;
    file.append(g.padded);
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        const std::string expected = plain_output(p, g.plain);
        measured_options options;
        options.input_path = file.path();
        const measured_result from_file = run_measured(p.path, {"2"}, options);
        ASSERT_TRUE(from_file.exited && from_file.exit_status == 0) << describe(from_file);
        EXPECT_EQ(mask_times(from_file.out), expected);
        const process_result from_pipe = test_support::run(p, {"2"}, g.padded);
        ASSERT_TRUE(from_pipe.exited && from_pipe.exit_status == 0) << describe(from_pipe);
        EXPECT_EQ(mask_times(from_pipe.out), expected);
    }
}

// ---------------------------------------------------------------------------
// A standard input that cannot be read: one line naming it, exit status 1.

TEST(UnreadableInput, FolderOrClosedDescriptor) {
    for (const program& p : all_programs) {
        SCOPED_TRACE(p.name);
        measured_options folder;
        folder.input_path = "/";
        expect_rejected(run_measured(p.path, {"2"}, folder), p, 0, "standard input");
        measured_options closed;  // no input path: descriptor 0 closed
        expect_rejected(run_measured(p.path, {"2"}, closed), p, 0, "standard input");
    }
}

}  // namespace
