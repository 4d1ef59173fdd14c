// The input reader: the lists, counts and reference loads it builds from
// good input must be those of plain formatted extraction (>>, getline,
// stod), and input outside the model's limits must be refused with the
// problem and its input line named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "reader.h"
#include "straightforward.h"
#include "unit_support.h"

namespace {

using unit::edge_list;

// The reader returns the graph and its counts but delivers the reference loads through an
// argument; this keeps the two together for the checks.
struct read_result {
    graph_input input;
    std::vector<double> reference;
};

// Puts the text behind a file descriptor, since that is what the reader takes. Exceptions pass
// through to the caller, which the tests of refused input rely on.
read_result read_text(const std::string& text) {
    unit::memory_file file(text);
    read_result result;
    result.reference = {123.0};  // must be replaced, not appended to
    result.input = read_graph_input(file.fd(), result.reference);
    return result;
}

// Makes a test input readable on one line of a failure trace. The cast matters: std::isprint is
// undefined for a negative char, which a byte above 127 can be.
std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (std::isprint(static_cast<unsigned char>(c))) out += c;
        else out += "\\x" + std::to_string(static_cast<unsigned char>(c));
    }
    return out;
}

// The fast reader against the straightforward one on the same text.
void expect_same_as_straightforward(const std::string& text, const read_result& fast) {
    // This check is for accepted input only. The plain reader parses the same text again from the
    // start, so the two results share nothing but the bytes.
    std::istringstream in(text);
    const straightforward::input plain = straightforward::read_input(in);
    EXPECT_EQ(fast.input.n, plain.n);
    EXPECT_EQ(fast.input.m, plain.m);
    EXPECT_EQ(fast.input.has_reference, plain.has_reference);
    // The plain reader keeps its own form of lists, so they are flattened into offsets and entries
    // before the comparison. Offsets, neighbours, arc ids and their order within a list must all
    // agree.
    const adjacency_list expected = straightforward::to_adjacency_list(plain.lists);
    EXPECT_TRUE(fast.input.graph.offsets == expected.offsets) << "list sizes differ";
    EXPECT_TRUE(fast.input.graph.entries == expected.entries) << "list entries differ";
    // NaN loads can pass here, as the table of good inputs needs, although NaN never equals itself
    // under ==.
    EXPECT_EQ(unit::first_difference(fast.reference, plain.reference), -1);
}

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

// The expected result is written out by hand, so the reader is held to the table as well as to the
// plain reader. Vertices without a reference line are listed with 0.
struct good_case {
    const char* name;
    std::string text;
    long long n;
    edge_list edges;
    bool has_reference;
    std::vector<double> reference;  // n entries
};

// The cases rest on two modes of reading. Up to the last endpoint, or up to m when there are no
// edges, tokens are separated by white space and line breaks have no special meaning, so "0 1 2"
// followed by "3" is two edges. What is left of that last line is discarded, even text glued to
// the number. From there on each line is one load, read as a number with leading blanks and
// trailing text allowed.
std::vector<good_case> good_cases() {
    // Some values sit at a limit. 0x1p-1074 is the smallest denormal and is exact, so it is
    // accepted, while the inexact 1e-310 is among the bad inputs. The vertex count padded with
    // zeros is longer than any 64-bit number but its value is 5, so overflow must be judged by
    // value and not by length. -0X1.8P1 is -1.5 * 2 = -3.
    return {
        {"single edge with reference loads", "2 1\n0 1\n0.5\n0.5\n", 2, {{0, 1}}, true, {0.5, 0.5}},
        {"no edges: the rest of the header line is discarded", "3 0 junk 7\n1\n2\n3\n", 3, {}, true, {1, 2, 3}},
        {"no edges, text glued to m", "2 0xyz\n1.5\n", 2, {}, true, {1.5, 0}},
        {"no vertices and no edges", "0 0\n", 0, {}, false, {}},
        {"no vertices, no line break at all", "0 0", 0, {}, false, {}},
        {"no reference section", "3 2\n0 1\n1 2\n", 3, {{0, 1}, {1, 2}}, false, {0, 0, 0}},
        {"no reference, no final line break", "3 2\n0 1\n1 2", 3, {{0, 1}, {1, 2}}, false, {0, 0, 0}},
        {"fewer reference lines than vertices", "4 1\n0 3\n1.5\n", 4, {{0, 3}}, true, {1.5, 0, 0, 0}},
        {"extra text after the last edge", "2 1\n0 1 is ignored 7 8\n0.25\n", 2, {{0, 1}}, true, {0.25, 0}},
        {"text glued to the last endpoint", "2 1\n0 1x\n0.75\n", 2, {{0, 1}}, true, {0.75, 0}},
        {"extra tokens on an earlier line are the next edge", "4 2\n0 1 2\n3\n", 4, {{0, 1}, {2, 3}}, false,
         {0, 0, 0, 0}},
        {"CRLF line breaks", "2 1\r\n0 1\r\n0.5\r\n0.25\r\n", 2, {{0, 1}}, true, {0.5, 0.25}},
        {"last reference line without line break", "2 1\n0 1\n0.5\n0.25", 2, {{0, 1}}, true, {0.5, 0.25}},
        {"leading blanks and blank lines between tokens", "  \t 2   1 \n\n  0\t1\n   0.5\n\t0.25\n", 2, {{0, 1}},
         true, {0.5, 0.25}},
        {"every kind of white space between tokens", "\v3\f2\r\n\t0 \r1\n\n\n1\v\f2\n", 3, {{0, 1}, {1, 2}}, false,
         {0, 0, 0}},
        {"trailing text after a reference value", "3 0\n0.25abc\n7 8\n1e2x\n", 3, {}, true, {0.25, 7, 100}},
        {"hexadecimal reference values", "3 0\n0x1p-2\n-0X1.8P1\n0x1p-1074\n", 3, {}, true,
         {0.25, -3, 4.9406564584124654e-324}},
        {"infinity and NaN tokens", "4 0\ninf\n-Infinity\nnan\n  NAN(123) tail\n", 4, {}, true,
         {inf_value, -inf_value, nan_value, nan_value}},
        {"signs and exponents", "3 0\n+1.5\n-2e-3\n.5E+1\n", 3, {}, true, {1.5, -0.002, 5}},
        {"self-loop entries", "4 2\n3 3\n0 3\n", 4, {{3, 3}, {0, 3}}, false, {0, 0, 0, 0}},
        {"parallel edges keep their own arc ids", "2 3\n0 1\n0 1\n1 0\n", 2, {{0, 1}, {0, 1}, {1, 0}}, false, {0, 0}},
        {"tokens split across lines", "3\n2\n0\n1\n1\n2\n4.5\n", 3, {{0, 1}, {1, 2}}, true, {4.5, 0, 0}},
        {"signed and zero-padded integers", "+3 +2\n+0 -0\n002 0001\n", 3, {{0, 0}, {2, 1}}, false, {0, 0, 0}},
        {"isolated vertices", "6 1\n4 2\n", 6, {{4, 2}}, false, {0, 0, 0, 0, 0, 0}},
        {"as many reference lines as vertices", "2 1\n1 0\n-1\n2\n", 2, {{1, 0}}, true, {-1, 2}},
        {"leading zeros beyond 19 digits", "0000000000000000000000005 1\n4 0\n", 5, {{4, 0}}, false,
         {0, 0, 0, 0, 0}},
    };
}

TEST(ReadGraphInput, GoodInputs) {
    for (const good_case& c : good_cases()) {
        SCOPED_TRACE(std::string(c.name) + ": \"" + printable(c.text) + "\"");
        read_result got;
        // A throw ends the test here, since the checks below would otherwise look at an empty
        // result.
        ASSERT_NO_THROW(got = read_text(c.text));
        EXPECT_EQ(got.input.n, c.n);
        EXPECT_EQ(got.input.m, static_cast<long long>(c.edges.size()));
        EXPECT_EQ(got.input.has_reference, c.has_reference);
        // The edge list of the table goes through the test's own builder, in the order of the
        // edges, because edge e owns the arc ids 2e and 2e + 1.
        const adjacency_list expected = unit::flat_graph(c.n, c.edges);
        EXPECT_TRUE(got.input.graph.offsets == expected.offsets) << "list sizes differ";
        EXPECT_TRUE(got.input.graph.entries == expected.entries) << "list entries differ";
        EXPECT_EQ(unit::first_difference(got.reference, c.reference), -1);
        expect_same_as_straightforward(c.text, got);
    }
}

// Each entry is a neighbour followed by the arc id. Edge 0 is the loop, so both of its arcs, 0 and
// 1, land in list 3, and the parallel edges keep separate ids: 2 and 3 for the first, 4 and 5 for
// the second.
TEST(ReadGraphInput, SelfLoopAndParallelEntriesInListOrder) {
    // edge 0: 3 3, edge 1: 0 3, edge 2: 0 3
    //   list 0: (3, 2) (3, 4)
    //   list 3: (3, 0) (3, 1) (0, 3) (0, 5)
    const read_result got = read_text("4 3\n3 3\n0 3\n0 3\n");
    const adjacency_list& g = got.input.graph;
    // Equal neighbouring offsets mark the empty lists of vertices 1 and 2. List 3 runs from 2 to
    // 6, its four entries.
    ASSERT_EQ(unit::as_vector(g.offsets), (std::vector<int64_t>{0, 2, 2, 2, 6}));
    const std::vector<list_entry> entries = {{3, 2}, {3, 4}, {3, 0}, {3, 1}, {0, 3}, {0, 5}};
    EXPECT_EQ(unit::as_vector(g.entries), entries);
}

// -0.0 equals 0.0 and a NaN equals nothing, so ordinary comparisons could not see a lost sign;
// signbit reads it directly.
TEST(ReadGraphInput, NegativeZeroAndNanSignsAreKept) {
    const read_result got = read_text("3 0\n-0.0\n-nan\nnan\n");
    // Must hold before the elements are indexed below.
    ASSERT_EQ(got.reference.size(), 3u);
    EXPECT_TRUE(std::signbit(got.reference[0]));
    EXPECT_TRUE(std::isnan(got.reference[1]) && std::signbit(got.reference[1]));
    EXPECT_TRUE(std::isnan(got.reference[2]) && !std::signbit(got.reference[2]));
}

// Stands for the exception type: std::runtime_error for input the reader itself rejects, and
// std::invalid_argument and std::out_of_range for reference lines that fail as std::stod does.
enum class failure { rejected, not_a_number, out_of_range };

// Both strings are looked for inside the exception's message, so the rest of its wording is free
// to change.
struct bad_case {
    const char* name;
    std::string text;
    failure kind;
    std::string line;     // "input line N"
    std::string problem;  // a word of the message naming the problem
};

std::vector<bad_case> bad_cases() {
    const failure R = failure::rejected;
    const failure N = failure::not_a_number;
    const failure O = failure::out_of_range;
    // The texts with a NUL byte are built with an explicit length, 9 and 7 bytes, because the
    // constructor from a plain literal would stop at the NUL. The second literal is split after \0
    // so that the 5 is not taken into the octal escape.
    return {
        {"empty input", "", R, "input line 1", "vertex count"},
        {"header without m", "2", R, "input line 1", "edge count"},
        {"negative n", "-1 0\n", R, "input line 1", "vertex count"},
        {"negative m", "2 -1\n", R, "input line 1", "edge count"},
        {"n above 2^31 - 1", "2147483648 0\n", R, "input line 1", "vertex count"},
        {"m above 2^30", "2 1073741825\n", R, "input line 1", "edge count"},
        {"n not an integer", "abc 1\n", R, "input line 1", "vertex count"},
        {"m not an integer, on line 3", "\n\n2 x\n", R, "input line 3", "edge count"},
        {"sign without digits", "- 1\n", R, "input line 1", "vertex count"},
        {"sign at the end of input", "2 +", R, "input line 1", "edge count"},
        {"n above the 64-bit range", "99999999999999999999 0\n", R, "input line 1", "vertex count"},
        {"m just above the 64-bit range", "2 9223372036854775808\n", R, "input line 1", "edge count"},
        {"n below the 64-bit range", "-9223372036854775809 0\n", R, "input line 1", "vertex count"},
        {"endpoint above the 64-bit range", "2 1\n0 99999999999999999999\n", R, "input line 2", "endpoint"},
        {"endpoint above the 32-bit range", "2 1\n0 2147483648\n", R, "input line 2", "endpoint"},
        {"endpoint equal to n", "3 1\n0 3\n", R, "input line 2", "endpoint"},
        {"negative endpoint", "3 2\n0 1\n-1 2\n", R, "input line 3", "endpoint"},
        {"endpoint in a graph without vertices", "0 1\n0 0\n", R, "input line 2", "endpoint"},
        {"text glued to an endpoint before the last edge", "3 2\n0 1x\n1 2\n", R, "input line 2", "endpoint"},
        {"12abc before the last edge", "20 2\n12abc 1\n1 2\n", R, "input line 2", "endpoint"},
        {"0x10 before the last edge", "20 2\n0x10 1\n1 2\n", R, "input line 2", "endpoint"},
        {"NUL byte before the last endpoint", std::string("2 1\n0\0 1\n", 9), R, "input line 2", "endpoint"},
        {"more reference lines than vertices", "2 1\n0 1\n0.5\n0.5\n0.5\n", R, "input line 5", "reference"},
        {"a reference line with no vertices", "0 0\n1\n", R, "input line 2", "reference"},
        {"empty reference line", "2 1\n0 1\n\n0.5\n", N, "input line 3", "stod"},
        {"empty line at the end of input", "2 1\n0 1\n0.5\n\n", N, "input line 4", "stod"},
        {"spaces-only reference line", "2 1\n0 1\n   \n", N, "input line 3", "stod"},
        {"carriage return only", "2 1\r\n0 1\r\n\r\n", N, "input line 3", "stod"},
        {"reference line without a number", "2 1\n0 1\n0.5\nabc\n", N, "input line 4", "stod"},
        {"lone sign on a reference line", "2 0\n-\n", N, "input line 2", "stod"},
        {"NUL byte at the start of a reference line", std::string("2 0\n\0" "5\n", 7), N, "input line 2", "stod"},
        {"underflow 1e-400", "2 1\n0 1\n1e-400\n", O, "input line 3", "stod"},
        {"inexact denormal 1e-310", "2 1\n0 1\n1e-310\n", O, "input line 3", "stod"},
        {"overflow 1e400", "2 1\n0 1\n0.5\n1e400\n", O, "input line 4", "stod"},
        {"negative overflow", "2 0\n-1e400\n", O, "input line 2", "stod"},
    };
}

// Reads a bad input and checks the kind of failure and its message, which
// it returns.
std::string expect_refused(const bad_case& c) {
    // This is also the answer for std::runtime_error, whose handler below sets only the message.
    // The two std::stod kinds derive from std::logic_error, so that handler cannot catch them.
    failure kind = failure::rejected;
    std::string message;
    try {
        read_text(c.text);
        // ASSERT macros need a function returning void, so acceptance is recorded as a non-fatal
        // failure and the function returns an empty message.
        ADD_FAILURE() << "accepted";
        return "";
    } catch (const std::invalid_argument& e) {
        kind = failure::not_a_number;
        message = e.what();
    } catch (const std::out_of_range& e) {
        kind = failure::out_of_range;
        message = e.what();
    } catch (const std::runtime_error& e) {
        message = e.what();
    } catch (const std::exception& e) {
        // Reached by exceptions outside the three kinds. This handler has to stay last, since it
        // would catch the other three as well.
        ADD_FAILURE() << "unexpected exception type: " << e.what();
        return e.what();
    }
    // The kind is compared first, then the message has to name both the place and the problem.
    EXPECT_EQ(c.kind, kind) << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    return message;
}

TEST(ReadGraphInput, BadInputs) {
    for (const bad_case& c : bad_cases()) {
        SCOPED_TRACE(std::string(c.name) + ": \"" + printable(c.text) + "\"");
        expect_refused(c);
    }
}

TEST(ReadGraphInput, InputEndingEarly) {
    // The input ends right after the last digit of a token (the reader must
    // report the end of input, not the byte after the data), or after a
    // final line break.
    const bad_case cases[] = {
        {"header without m", "2", failure::rejected, "input line 1", "ended"},
        {"edge list cut off mid-pair", "3 2\n0 1\n2", failure::rejected, "input line 3", "ended"},
        {"edge list cut off after a whole edge", "3 2\n0 1", failure::rejected, "input line 2", "ended"},
        {"m = 2^30 is admitted, the edges are missing", "2 1073741824\n0 1", failure::rejected, "input line 2",
         "ended"},
        {"mid-pair, final line break", "3 2\n0 1\n2\n", failure::rejected, "input line", "ended"},
        {"after a whole edge, final line break", "3 2\n0 1\n", failure::rejected, "input line", "ended"},
        {"header only, final line break", "3 2\n", failure::rejected, "input line", "ended"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": \"" + printable(c.text) + "\"");
        // The message comes back so that one more property can be checked on it.
        const std::string message = expect_refused(c);
        // the end of input, never the sentinel byte after the data
        EXPECT_EQ(message.find("0x00"), std::string::npos) << message;
    }
}

TEST(ReadGraphInput, TokensAndLinesAcrossTheFirstBlockBoundary) {
    // The input is read in 4 MiB blocks. White space pads the text so that
    // the boundary falls at every byte of "0000000001 +000000002\n0.5\n":
    // inside each token, on the sign, on the blank and the line breaks,
    // and inside the reference line.
    constexpr size_t boundary = size_t{4} << 20;
    // The padded zeros and the sign make each endpoint ten bytes long, which gives the boundary
    // many places to fall inside a token. The tail is 26 bytes long.
    const std::string tail = "0000000001 +000000002\n0.5\n";
    // k is the number of tail bytes beyond the boundary. At k = 0 the input ends exactly with the
    // first block, at k = 15 the plus sign is the first byte of the second block, and at k = 26
    // the whole tail lies in the second block.
    for (size_t k = 0; k <= tail.size(); ++k) {
        for (const char pad : {' ', '\n'}) {
            SCOPED_TRACE("boundary " + std::to_string(k) + " bytes before the tail ends, padding " +
                         (pad == ' ' ? "blanks" : "line breaks"));
            std::string text = "3 1\n";
            // Pads up to where the tail must start: 26 - k bytes before the boundary. The padding
            // follows the header line, where blanks and line breaks are both plain separators.
            text.append(boundary - (tail.size() - k) - text.size(), pad);
            text += tail;
            // Guards the arithmetic above; with a wrong length the boundary would miss the tail
            // and the test would pass without testing anything.
            ASSERT_EQ(text.size(), boundary + k);
            read_result got;
            ASSERT_NO_THROW(got = read_text(text));
            ASSERT_EQ(got.input.m, 1);
            EXPECT_EQ(unit::as_vector(got.input.graph.entries), (std::vector<list_entry>{{2, 0}, {1, 1}}));
            EXPECT_EQ(got.reference, (std::vector<double>{0.5, 0, 0}));
            EXPECT_TRUE(got.input.has_reference);
        }
    }
}

// A block is 4,194,304 bytes, so five million breaks or blanks must cross at least one boundary.
// The counter therefore has to carry over from one block to the next, and a single long line has
// to count once.
TEST(ReadGraphInput, LineNumbersCountAcrossBlocks) {
    // Five million line breaks (several blocks' worth), then a bad token or a
    // bad reference line: the line number counts every break.
    const size_t breaks = 5000000;
    const std::string many_breaks(breaks, '\n');
    const std::string many_blanks(breaks, ' ');
    const bad_case cases[] = {
        {"bad endpoint after the breaks", "3 1\n" + many_breaks + "0 y\n", failure::rejected,
         "input line " + std::to_string(breaks + 2) + ":", "expected"},
        {"empty reference line after a long one", "3 0\n0.5\n" + many_blanks + "\n\n", failure::not_a_number,
         "input line 3:", "stod"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_refused(c);
    }
}

TEST(ReadGraphInput, BadReferenceLinesFailLikeStod) {
    // The two failing kinds are those std::stod raises on the same line.
    for (const char* line : {"", "   ", "x1", "1e-400", "1e400", "1e-310", "-", "."}) {
        SCOPED_TRACE(std::string("line \"") + line + "\"");
        // std::stod serves as the reference: its outcome on the bare line is recorded first, then
        // the reader has to fail in the same way.
        bool stod_invalid = false;
        bool stod_range = false;
        try {
            (void)std::stod(line);
        } catch (const std::invalid_argument&) {
            stod_invalid = true;
        } catch (const std::out_of_range&) {
            stod_range = true;
        }
        // A sample that std::stod accepts would prove nothing, so each one must fail here.
        ASSERT_TRUE(stod_invalid || stod_range);
        bool invalid = false;
        bool range = false;
        try {
            // One vertex and no edges make the sample the first and only reference line.
            read_text(std::string("1 0\n") + line + "\n");
        } catch (const std::invalid_argument&) {
            invalid = true;
        } catch (const std::out_of_range&) {
            range = true;
        }
        EXPECT_EQ(invalid, stod_invalid);
        EXPECT_EQ(range, stod_range);
    }
}

// A large input with varied white space, an integer token straddling the
// first 4 MiB boundary and a reference line straddling the second.
std::string large_input(std::mt19937_64& rng, long long n, long long m) {
    // Builds the text so that both boundaries fall at known places. It needs at least one edge,
    // and n above 12345, since that number is used as an endpoint.
    constexpr size_t first_boundary = size_t{4} << 20;
    constexpr size_t second_boundary = size_t{8} << 20;
    std::string text;
    text.reserve(second_boundary + (size_t{4} << 20));
    text += "  " + std::to_string(n) + "\t" + std::to_string(m) + " \r\n";
    const char* separators[] = {" ", "\t", "  ", "\n", "\r\n", " \n ", "\n\n", "\v", "\f"};
    std::uniform_int_distribution<long long> vertex(0, n - 1);
    bool straddled = false;
    for (long long e = 0; e < m; ++e) {
        for (int side = 0; side < 2; ++side) {
            std::string token = std::to_string(vertex(rng));
            if (rng() % 50 == 0) token = "000" + token;
            if (rng() % 50 == 0) token = "+" + token;
            // A token with its prefix and separator takes at most 13 bytes here, so the first time
            // this holds the text is still at least 27 bytes short of the boundary and the
            // subtraction below cannot wrap. The padding stops 2 bytes before the boundary: "12"
            // ends the first block and "345" opens the second.
            if (!straddled && text.size() + 40 > first_boundary) {
                // pad so that the boundary falls inside this token
                text.append(first_boundary - 2 - text.size(), ' ');
                token = "12345";
                straddled = true;
            }
            text += token;
            // Without this a line break could follow the last endpoint, and the text appended
            // after the loop would then be read as a reference line without a number.
            if (e + 1 == m && side == 1) break;  // the last line break ends the edge list
            text += (side == 0) ? separators[rng() % 9] : (rng() % 4 == 0 ? separators[rng() % 9] : "\n");
        }
    }
    text += " rest of the last edge line\n";
    std::uniform_real_distribution<double> load(-10.0, 1000.0);
    char buffer[64];
    for (long long u = 0; u < n; ++u) {
        // The same for the second boundary. Padding to 5 bytes before it leaves "0.123" in one
        // block and the remaining digits in the next. The text is then past the boundary, so this
        // happens once, and the line takes the place of this vertex's load, which keeps the count
        // at n.
        if (text.size() + 64 > second_boundary && text.size() < second_boundary) {
            text.append(second_boundary - 5 - text.size(), ' ');  // leading blanks of the next line
            text += "0.123456789012345\n";
            continue;
        }
        // One line in eight is hexadecimal and one in eight has leading blanks and trailing text.
        // The others carry 17 significant digits, enough to identify a double exactly.
        const int kind = static_cast<int>(rng() % 8);
        if (kind == 0) {
            std::snprintf(buffer, sizeof buffer, "%a", load(rng));
        } else if (kind == 1) {
            std::snprintf(buffer, sizeof buffer, "  %.3f tail", load(rng));
        } else {
            std::snprintf(buffer, sizeof buffer, "%.17g", load(rng));
        }
        text += buffer;
        text += (rng() % 10 == 0) ? "\r\n" : "\n";
    }
    return text;
}

TEST(ReadGraphInput, LargeInputMatchesStraightforwardReader) {
    std::mt19937_64 rng(4242);
    const long long n = 200000;
    const long long m = 450000;
    const std::string text = large_input(rng, n, m);
    // These checks prove that the generator did its work: both boundaries lie inside the text, a
    // digit stands on each side of the first, and no line break touches the second. A changed seed
    // or size that loses this fails here and not silently.
    ASSERT_GT(text.size(), size_t{9} << 20);
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[(size_t{4} << 20) - 1])));
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[size_t{4} << 20])));
    ASSERT_NE(text[(size_t{8} << 20) - 1], '\n');
    ASSERT_NE(text[size_t{8} << 20], '\n');
    const read_result got = read_text(text);
    EXPECT_EQ(got.input.n, n);
    EXPECT_EQ(got.input.m, m);
    EXPECT_TRUE(got.input.has_reference);
    expect_same_as_straightforward(text, got);
}

// The writer runs in its own thread because the text is larger than a pipe usually holds; writing
// it all before reading could block for ever.
TEST(ReadGraphInput, InputThroughAPipeInSmallPieces) {
    // A pipe hands the input over in pieces of at most its capacity, so
    // tokens and lines break at many more places than block boundaries.
    std::mt19937_64 rng(77);
    const long long n = 3000;
    const unit::edge_list edges = unit::random_edges(rng, n, 20000);
    std::string text = std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
    for (const auto& e : edges) text += std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
    for (long long u = 0; u < n; ++u) text += std::to_string(static_cast<double>(u) / 7.0) + "\n";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // If the reader stopped early, the writer must get an error, not a signal.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // The writer captures rng by reference, which is free of races because the main thread has
    // made its last draw by now. Closing the write end after the loop is what tells the reader
    // that the input has ended.
    std::thread writer([&] {
        size_t done = 0;
        while (done < text.size()) {
            // Pieces are 1 to 5000 bytes long, cut short at the end of the text.
            const size_t piece = std::min<size_t>(1 + rng() % 5000, text.size() - done);
            const ssize_t wrote = ::write(ends[1], text.data() + done, piece);
            // Once the read end is closed, write returns -1 and the thread stops.
            if (wrote <= 0) break;
            // write may take less than it was offered, so the position moves by what it reports.
            done += static_cast<size_t>(wrote);
        }
        ::close(ends[1]);
    });
    read_result got;
    bool read_all = false;
    // An exception must not leave the test at this point: destroying a thread that has not been
    // joined ends the whole process.
    try {
        got.input = read_graph_input(ends[0], got.reference);
        read_all = true;
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    ::close(ends[0]);
    // The read end is closed before this, since a writer waiting on a full pipe would otherwise
    // never return and the join would hang.
    writer.join();
    // Restored only after the join, when no write can raise the signal any more.
    std::signal(SIGPIPE, previous);
    if (read_all) expect_same_as_straightforward(text, got);
}

}  // namespace
