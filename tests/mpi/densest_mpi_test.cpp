// densest-mpi under mpirun, with the rank count of DSG_MPI_RANKS (ctest
// runs the suite with 1, 2, 3 and 4), against densest on the same input:
// the same density, `optimal`, largest densest set, and the same account
// of the input (format, counts, n, m) in the JSON summary and the files.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "densest_support.h"
#include "format_fixtures.h"
#include "run_process.h"
#include "table_rows.h"

namespace {

using densest_test::parse_summary;
using densest_test::read_file;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;
using test_support::describe;
using test_support::process_result;

// Gives the number of ranks every launch uses. An unset variable, zero, a negative number or text
// that does not start with a digit all give 2; "3" gives 3. The tests that need a second rank ask
// here too, so their skips agree with what run_mpi starts.
int rank_count() {
    const char* ranks = std::getenv("DSG_MPI_RANKS");
    return ranks != nullptr && std::atoi(ranks) > 0 ? std::atoi(ranks) : 2;
}

// Builds one mpirun command line and runs it to its end. `arguments` go to the program, not to
// mpirun. `program` stands last because only the killed-rank test replaces it, and that test then
// has to pass an empty `input` explicitly.
process_result run_mpi(const std::vector<std::string>& arguments, const std::string& input = "",
                       const std::string& program = DSG_DENSEST_MPI_PATH) {
    // Lets mpirun start more ranks than the machine has slots; without it a small machine would
    // refuse the larger rank counts.
    std::vector<std::string> command = {"--oversubscribe"};
    // CI runs as root, which mpirun refuses unless told.
    if (::geteuid() == 0) command.push_back("--allow-run-as-root");
    // The order matters: mpirun takes the first word that is not one of its options as the program
    // and hands everything after it to that program. Its own flags must therefore all come before
    // this point.
    command.insert(command.end(), {"-np", std::to_string(rank_count()), program});
    command.insert(command.end(), arguments.begin(), arguments.end());
    test_support::process_options options;
    options.input = input;
    // Containers often forbid the cross-process copies Open MPI tries first
    // (and then warns); the tests' messages are small.
    options.environment = {"OMPI_MCA_btl_vader_single_copy_mechanism=none"};
    options.hang_guard_seconds = 300;
    return test_support::run_process(DSG_MPIEXEC_PATH, command, options);
}

// The lines densest-mpi itself printed (mpirun adds its own report of a
// rank's exit status).
std::vector<std::string> own_lines(const std::string& err) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < err.size()) {
        size_t end = err.find('\n', at);
        // A last line without a line break runs to the end of the text; `at` then becomes
        // err.size() + 1, which ends the loop.
        if (end == std::string::npos) end = err.size();
        const std::string line = err.substr(at, end - at);
        // rfind with position 0 can match only at the start of the line, so a line that merely
        // mentions the program further on is not counted.
        if (line.rfind("densest-mpi:", 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// What must be the same in both summaries.
const char* const answer_keys[] = {
    "format", "gzip", "records", "self_loops_dropped", "repeated_pairs_dropped", "comment_lines",
    "count_header_skipped", "header_line_skipped", "records_with_extra_fields", "vertex_names", "n", "m",
    "mode", "optimal", "density_num", "density_den", "set_size", "set_edges", "vertices", "delimiter",
    "first_line", "column_names"};

// Runs both programs on `file` (or standard input, `input`, for "-") with
// `options`, and expects the same answer and the same set and edge files.
void expect_densest_answer(const std::vector<std::string>& options, const std::string& file,
                           const std::string& input = "") {
    // A new folder for each call, so a set or edge file left by an earlier comparison cannot pass
    // for the output of this one.
    scratch_folder folder;
    // Both programs get the same options, flags and input; only the tag in the two output names
    // differs. With "mpi" the files are mpi.set and mpi.edges, with "densest" densest.set and
    // densest.edges, all in the one folder.
    const auto arguments = [&](const std::string& tag) {
        std::vector<std::string> all = options;
        all.insert(all.end(), {"--json", "--silent", "--output", folder.path(tag + ".set"), "--edges",
                               folder.path(tag + ".edges"), file});
        return all;
    };
    const process_result single = run_densest(arguments("densest"), input);
    // A failed ASSERT leaves this helper only, not the test that called it. A caller with several
    // comparisons goes on to its next one, and the test is still reported as failed.
    ASSERT_TRUE(single.exited && single.exit_status == 0) << describe(single);
    const process_result ranks = run_mpi(arguments("mpi"), input);
    ASSERT_TRUE(ranks.exited && ranks.exit_status == 0) << describe(ranks);
    // Under --silent a successful run may print no line of its own on any rank. Lines from mpirun
    // itself are filtered out first and do not fail the test.
    EXPECT_EQ(own_lines(ranks.err), std::vector<std::string>{}) << ranks.err;
    const auto expected = parse_summary(single.out);
    const auto got = parse_summary(ranks.out);
    ASSERT_FALSE(got.empty()) << ranks.out;
    // Only the listed keys are compared; a difference in any other key of the summaries goes
    // unnoticed here. A key that both programs must agree on has to be added to answer_keys.
    for (const char* key : answer_keys) EXPECT_EQ(got.at(key), expected.at(key)) << key;
    // The files are compared as whole texts, so the order of the vertices and edges must match
    // too, not just which ones are there.
    EXPECT_EQ(read_file(folder.path("mpi.set")), read_file(folder.path("densest.set")));
    EXPECT_EQ(read_file(folder.path("mpi.edges")), read_file(folder.path("densest.edges")));
}

// Packs each record as two 32-bit ids, lowest byte first, 8 bytes in all. Shifting gives the same
// bytes on any host: id 258 is 0x102 and becomes 02 01 00 00.
std::string bin32_bytes(const std::vector<std::pair<uint32_t, uint32_t>>& records) {
    std::string bytes;
    for (const auto& [u, v] : records)
        for (const uint32_t id : {u, v})
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((id >> (8 * b)) & 0xff));
    return bytes;
}

// Runs both programs with `arguments`, densest failing with status 1, and
// expects densest-mpi to end every rank with the same line and status.
void expect_densest_line(const std::vector<std::string>& arguments) {
    const process_result single = run_densest(arguments);
    ASSERT_TRUE(single.exited && single.exit_status == 1) << describe(single);
    const std::string prefix = "densest: ";
    ASSERT_EQ(single.err.rfind(prefix, 0), 0u) << single.err;
    // The prefix check above has already shown that the text is not empty, which back() needs. The
    // line break is checked because the comparison below cuts off exactly one character at the
    // end.
    ASSERT_EQ(single.err.back(), '\n');
    const process_result ranks = run_mpi(arguments);
    ASSERT_TRUE(ranks.exited) << describe(ranks);
    EXPECT_EQ(ranks.exit_status, 1);
    EXPECT_EQ(ranks.out, "");
    // Turns "densest: X" plus its line break into "densest-mpi: X". The vector holds one element,
    // so a second rank repeating the message fails the test. If densest printed two lines, the
    // expected text would keep a line break inside and could match nothing from own_lines.
    EXPECT_EQ(own_lines(ranks.err),
              std::vector<std::string>{"densest-mpi: " + single.err.substr(prefix.size(), single.err.size() - prefix.size() - 1)});
}

// --- every format fixture ---

class FormatFixtureTest : public testing::TestWithParam<densest_test::format_case> {};

// Each fixture is compared up to twice: through standard input, unless it is marked as from_file,
// and then from a regular file holding the same bytes.
TEST_P(FormatFixtureTest, GivesDensestsAnswer) {
    const densest_test::format_case& c = GetParam();
    std::string bytes = c.text;
    if (c.packed == densest_test::packing::gzip) bytes = densest_test::gzip_bytes(c.text);
    if (c.packed == densest_test::packing::gzip_two_members) {
        // Cuts just after the first line break at or past the middle, so that each member holds
        // whole lines. If there is none, npos + 1 wraps to 0 and the first member is empty. Either
        // way the two members unpack, one after the other, to c.text.
        const size_t middle = c.text.find('\n', c.text.size() / 2) + 1;
        bytes = densest_test::gzip_bytes(c.text.substr(0, middle)) + densest_test::gzip_bytes(c.text.substr(middle));
    }
    if (!c.from_file) expect_densest_answer(c.options, "-", bytes);
    // From a regular file too, where ranks read their own parts of a text.
    scratch_folder folder;
    write_file(folder.path("graph"), bytes);
    expect_densest_answer(c.options, folder.path("graph"));
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatFixtureTest, testing::ValuesIn(densest_test::format_cases()),
                         test_support::row_name());

// --- bin32 read in parts, and the cases around the peeling's levels ---

struct bin32_case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> records;
};

// Small graphs whose answers can be worked out by hand. Several have ties in density, where a
// program that stops at the first densest set it finds would give too small a set.
std::vector<bin32_case> bin32_cases() {
    // K5 on 0..4 and vertex 5 joined to two of them: density 2 exactly, and
    // the whole graph is the largest densest set although 5 is not in the
    // 3-core.
    std::vector<std::pair<uint32_t, uint32_t>> k5_tail;
    // Every pair u < v once: 10 edges on 5 vertices, density 10/5 = 2.
    for (uint32_t u = 0; u < 5; ++u)
        for (uint32_t v = u + 1; v < 5; ++v) k5_tail.push_back({u, v});
    // The two extra edges make 12 edges on 6 vertices, again 2. Vertex 5 has degree 2, so a search
    // that keeps only vertices of degree 3 or more loses it.
    k5_tail.insert(k5_tail.end(), {{5, 0}, {5, 1}});
    std::vector<std::pair<uint32_t, uint32_t>> cycle;
    // The modulo closes the ring with {8, 0}. All nine vertices have degree 2 and the density is
    // 9/9 = 1; leaving out any vertex leaves paths, which have fewer edges than vertices.
    for (uint32_t u = 0; u < 9; ++u) cycle.push_back({u, (u + 1) % 9});
    // Two K4s and a path between them, with repeats both ways and loops.
    std::vector<std::pair<uint32_t, uint32_t>> two_k4 = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4},
                                                         {4, 5}, {5, 6}, {6, 7}, {7, 8}, {7, 9}, {7, 10}, {8, 9},
                                                         {8, 10}, {9, 10}, {1, 0}, {10, 9}, {4, 4}, {2, 1}};
    // A triangle on 7, 4000000 and 90000000 with the tail 7-12-13. The triangle has density 3/3
    // and the whole graph 5/5, so the largest densest set has all five vertices.
    std::vector<std::pair<uint32_t, uint32_t>> sparse = {{7, 4000000}, {4000000, 90000000}, {90000000, 7},
                                                         {7, 12}, {12, 13}};
    // In two_k4 the 16 distinct edges on 11 vertices give about 1.45, less than the 6/4 = 1.5 of
    // one K4. Both K4s together have 12/8, also 1.5, so the largest densest set is those 8
    // vertices without the path. In the isolated-ids row, ids 3 to 7 occur in no record although 9
    // does. The self-loop row is left without any edge.
    return {
        {"K5WithATail", k5_tail},
        {"Cycle", cycle},
        {"TwoK4sLoopsRepeats", two_k4},
        {"IsolatedIdsBelowTheLargest", {{0, 1}, {1, 2}, {2, 0}, {9, 8}}},
        {"OnlySelfLoops", {{3, 3}, {0, 0}}},
        {"OneEdge", {{5, 2}}},
        // Ids too sparse to be vertices: the ids that occur are numbered.
        {"SparseIds", sparse},
    };
}

class Bin32Test : public testing::TestWithParam<bin32_case> {};

TEST_P(Bin32Test, GivesDensestsAnswer) {
    scratch_folder folder;
    // The format is named in the options below, since the file is raw bytes without any header.
    write_file(folder.path("graph.bin"), bin32_bytes(GetParam().records));
    expect_densest_answer({"--format", "bin32"}, folder.path("graph.bin"));
}

INSTANTIATE_TEST_SUITE_P(Records, Bin32Test, testing::ValuesIn(bin32_cases()), test_support::row_name());

// Generated graphs large enough that every rank holds many vertices, in
// text (read by rank 0) and bin32 (read in parts), the same records.
struct generated_case {
    const char* name;
    // The generator's arguments, used unchanged for the text form and after --binary for the bin32
    // form.
    std::vector<std::string> generator;
};

class GeneratedTest : public testing::TestWithParam<generated_case> {};

// Generates the graph twice, once in each form, and compares the two programs on each. The answers
// for text and bin32 are not compared with each other; each is held only against densest on the
// same file.
TEST_P(GeneratedTest, TextAndBin32GiveDensestsAnswer) {
    scratch_folder folder;
    std::vector<std::string> text_arguments = GetParam().generator;
    std::vector<std::string> binary_arguments = {"--binary"};
    binary_arguments.insert(binary_arguments.end(), text_arguments.begin(), text_arguments.end());
    const process_result text = test_support::run_process(DSG_GRAPH_GEN_PATH, text_arguments);
    const process_result binary = test_support::run_process(DSG_GRAPH_GEN_PATH, binary_arguments);
    // Both runs must succeed before anything is written; otherwise the programs would be compared
    // on an empty or cut graph, where they might agree and the test would show nothing.
    ASSERT_TRUE(text.exited && text.exit_status == 0 && binary.exited && binary.exit_status == 0);
    write_file(folder.path("graph.txt"), text.out);
    write_file(folder.path("graph.bin"), binary.out);
    expect_densest_answer({}, folder.path("graph.txt"));
    expect_densest_answer({"--format", "bin32"}, folder.path("graph.bin"));
}

INSTANTIATE_TEST_SUITE_P(Graphs, GeneratedTest,
                         testing::Values(generated_case{"Rmat", {"rmat", "12", "8", "3"}},
                                         generated_case{"Uniform", {"uniform", "3000", "9000", "5"}},
                                         generated_case{"Planted", {"planted", "4000", "8000", "60", "0.5", "7"}}),
                         test_support::row_name());

// --- the shared real graphs ---

TEST(SharedGraphsTest, GiveDensestsAnswer) {
    const std::string folder = DSG_SHARED_DATA_DIR;
    DIR* listing = ::opendir(folder.c_str());
    // The folder counts as present only if it opens and its GROUND_TRUTH.md can be read.
    // GTEST_SKIP returns at once, so the listing has to be closed before it.
    if (listing == nullptr || ::access((folder + "/GROUND_TRUTH.md").c_str(), R_OK) != 0) {
        if (listing != nullptr) ::closedir(listing);
        GTEST_SKIP() << "no shared graphs in " << folder;
    }
    std::vector<std::string> graphs;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // The length test keeps size() - 4 from wrapping below zero for short names, and also
        // passes over a file called just ".txt".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) graphs.push_back(name);
    }
    ::closedir(listing);
    // Once the marker file is there, a folder without any .txt graph is a failure and not a reason
    // to skip.
    ASSERT_FALSE(graphs.empty());
    for (const std::string& name : graphs) {
        // Adds the graph's name to the failures reported in this round. A graph that fails does
        // not stop the loop, so one run shows all that disagree.
        SCOPED_TRACE(name);
        expect_densest_answer({}, folder + "/" + name);
    }
}

// --- problems: one rank's ends every rank with densest's line ---

// An id too large in the last record is found by the last rank.
TEST(ProblemTest, AnIdTooLargeOnTheLastRankEndsAllWithDensestsLine) {
    scratch_folder folder;
    std::vector<std::pair<uint32_t, uint32_t>> records;
    // Twelve records, a number that 1, 2, 3 and 4 ranks can each share out equally.
    for (uint32_t u = 0; u < 4 * 3; ++u) records.push_back({u, u + 1});
    // Changes the last record from {11, 12} to {11, 4000000000}. The value still fits in 32 bits
    // (at most 4294967295), so the record itself is well formed and only the size of the id can be
    // refused.
    records.back().second = 4000000000u;
    const std::string path = folder.path("graph.bin");
    write_file(path, bin32_bytes(records));
    const process_result single = run_densest({"--format", "bin32", "--quiet", path});
    ASSERT_TRUE(single.exited && single.exit_status == 1) << describe(single);
    const process_result ranks = run_mpi({"--format", "bin32", "--quiet", path});
    ASSERT_TRUE(ranks.exited) << describe(ranks);
    EXPECT_EQ(ranks.exit_status, 1);
    EXPECT_EQ(ranks.out, "");
    // 9 is the length of "densest: ", and size() - 10 leaves out the prefix and the closing line
    // break.
    EXPECT_EQ(own_lines(ranks.err), std::vector<std::string>{"densest-mpi: " + single.err.substr(9, single.err.size() - 10)});
}

TEST(ProblemTest, ACutRecordIsDensestsLine) {
    scratch_folder folder;
    const std::string path = folder.path("graph.bin");
    // Two whole records are 16 bytes and "abc" adds 3, which gives the 19 in the message. The text
    // is written out below and not taken from a run of densest, so a change of wording has to be
    // made here too.
    write_file(path, bin32_bytes({{0, 1}, {1, 2}}) + "abc");
    const process_result ranks = run_mpi({"--format", "bin32", path});
    ASSERT_TRUE(ranks.exited) << describe(ranks);
    EXPECT_EQ(ranks.exit_status, 1);
    EXPECT_EQ(own_lines(ranks.err),
              std::vector<std::string>{"densest-mpi: " + path +
                                       ": the bin32 input holds 19 bytes, which is not a whole number of 8-byte "
                                       "records (two 32-bit ids each)"});
}

class RefusedTest : public testing::TestWithParam<densest_test::refused_case> {};

TEST_P(RefusedTest, EndsAllWithDensestsLine) {
    const densest_test::refused_case& c = GetParam();
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--quiet", "-"});
    const process_result ranks = run_mpi(arguments, c.bytes);
    ASSERT_TRUE(ranks.exited) << describe(ranks);
    EXPECT_EQ(ranks.exit_status, 1);
    EXPECT_EQ(ranks.out, "");
    const std::string prefix = "densest: ";
    // The expected line comes from the fixture table, written as densest prints it but without the
    // line break, since own_lines gives lines without theirs.
    ASSERT_EQ(c.message.rfind(prefix, 0), 0u);
    EXPECT_EQ(own_lines(ranks.err), std::vector<std::string>{"densest-mpi: " + c.message.substr(prefix.size())});
}

// The same input from a regular file, read in parts: densest's line for
// that file.
TEST_P(RefusedTest, FromAFileEndsAllWithDensestsLine) {
    // The table's message is not used here: expect_densest_line runs densest on this path and
    // takes the expected line from that run.
    const densest_test::refused_case& c = GetParam();
    scratch_folder folder;
    const std::string path = folder.path("graph");
    write_file(path, c.bytes);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--quiet", path});
    expect_densest_line(arguments);
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedTest, testing::ValuesIn(densest_test::refused_cases()),
                         test_support::row_name());

// --- text read in parts ---

// The count-header rules on files.
class HeaderTest : public testing::TestWithParam<densest_test::header_case> {};

TEST_P(HeaderTest, GivesDensestsAnswer) {
    scratch_folder folder;
    write_file(folder.path("graph"), GetParam().text);
    expect_densest_answer(GetParam().options, folder.path("graph"));
}

INSTANTIATE_TEST_SUITE_P(CountHeaders, HeaderTest, testing::ValuesIn(densest_test::header_cases()),
                         test_support::row_name());

// An R-MAT graph's text in several dresses, some 40 000 lines, so that every
// rank's range starts and ends inside lines; each is read as densest reads it
// (some of them whole, by rank 0: names, ids too sparse for a set of bits).
struct text_case {
    const char* name;
    // A plain function pointer, so only lambdas without captures fit: the result can depend on
    // nothing but `native`.
    std::string (*dress)(const std::string& native);
    std::vector<std::string> options = {};
};

// Splits at '\n' and leaves the break out. The text must end in a line break, since each step
// moves on to just past the one it found. A '\r' stays part of its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Every line of `native` but its first, through `line(index, text)`, joined
// with `ending`.
template <class Line>
std::string each_record(const std::string& native, const char* ending, Line line) {
    const std::vector<std::string> lines = lines_of(native);
    std::string out;
    // Starting at 1 drops the header, so `line` gets 1 as the index of the first record. The
    // ending is put after every record, the last one too.
    for (size_t i = 1; i < lines.size(); ++i) out += line(i, lines[i]) + ending;
    return out;
}

// Adds `by` to both ids and changes what stands between them: "3 7" with 1 and a tab becomes "4",
// tab, "8". The record must be two decimal numbers with one space between them.
std::string shifted(const std::string& record, uint64_t by, const char* between) {
    const size_t space = record.find(' ');
    return std::to_string(std::stoull(record.substr(0, space)) + by) + between +
           std::to_string(std::stoull(record.substr(space + 1)) + by);
}

std::vector<text_case> text_cases() {
    return {
        {"NativeAsGenerated", [](const std::string& native) { return native; }},
        {"NativeWithCrlf", [](const std::string& native) {
             // The header is put back by hand with the same ending, because each_record leaves it
             // out; otherwise the file would mix two kinds of line break.
             return lines_of(native)[0] + "\r\n" + each_record(native, "\r\n", [](size_t, const std::string& l) { return l; });
         }},
        {"EdgeListWithLoneCrs", [](const std::string& native) {
             return each_record(native, "\r", [](size_t, const std::string& l) { return l; });
         }},
        {"EdgeListCommentsBlanksExtraFields", [](const std::string& native) {
             return "# made by hand\n\n" + each_record(native, "\n", [](size_t i, const std::string& l) {
                        // Puts a comment and a blank line in front of the record, so no record is
                        // lost. This test comes first: record 1261 = 13 * 97 gets the comment but
                        // no extra fields.
                        if (i % 97 == 0) return "% a comment\n\n" + l;
                        return i % 13 == 0 ? l + " 1.5 x" : l;
                    });
         }},
        {"CommaSeparatedIdsFromAThousand", [](const std::string& native) {
             return each_record(native, "\n", [](size_t, const std::string& l) { return shifted(l, 1000, ","); });
         }},
        {"CountHeaderAboveOneBasedIds", [](const std::string& native) {
             const std::string first = lines_of(native)[0];
             return first + "\n" + each_record(native, "\n", [](size_t, const std::string& l) { return shifted(l, 1, "\t"); });
         }},
        {"OneLongCommentAcrossTheRanges", [](const std::string& native) {
             std::string text = each_record(native, "\n", [](size_t, const std::string& l) { return l; });
             // The comment goes in after about a third of the text and is itself a third as long
             // as that text. It thus fills roughly the second quarter of the finished file, and of
             // four equal ranges the second would hold hardly anything else.
             const size_t middle = text.find('\n', text.size() / 3) + 1;
             return text.substr(0, middle) + "#" + std::string(text.size() / 3, 'z') + "\n" + text.substr(middle);
         }},
        {"NoLineBreakAtTheEnd", [](const std::string& native) {
             const std::string text = each_record(native, "\n", [](size_t, const std::string& l) { return l; });
             return text.substr(0, text.size() - 1);
         }},
        {"NamesOnLaterLines", [](const std::string& native) {
             // The first name comes at record 999, after 998 records that look purely numeric.
             // Only the first id changes: "12 7" becomes "v12 7".
             return each_record(native, "\n", [](size_t i, const std::string& l) { return i % 1000 == 999 ? "v" + l : l; });
         }},
        {"SparseIds", [](const std::string& native) {
             // 2^40 is far beyond 32 bits, so the ids have to be read as 64-bit numbers. The shift
             // is the same for all ids, so the graph keeps its shape.
             return each_record(native, "\n", [](size_t, const std::string& l) { return shifted(l, uint64_t{1} << 40, " "); });
         }},
        {"NumericLabelsWithLeadingZeros", [](const std::string& native) {
             // Only the first id of each record gets the zero, so the same vertex may appear as
             // "012" in one line and as "12" in another. This row alone passes an option, to have
             // both read as one number.
             return each_record(native, "\n", [](size_t, const std::string& l) { return "0" + l; });
         }, {"--labels", "numeric"}},
        {"NativeWithReferenceLines", [](const std::string& native) {
             std::string text = native;
             // Appends 300 lines with one number each after the edges, running through 0.5 to 6.5.
             for (int v = 0; v < 300; ++v) text += std::to_string(v % 7) + ".5\n";
             return text;
         }},
    };
}

// GoogleTest prints a failing parameter with this; without it, it would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const text_case& c) { return out << c.name; }

std::string rmat_text() {
    // The static runs the generator once per process, and later calls copy the text. A failed run
    // gives an empty string, which callers must check before using it, as the dresses take
    // lines_of(native)[0].
    static const std::string text = [] {
        const process_result graph = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "12", "10", "6"});
        return graph.exited && graph.exit_status == 0 ? graph.out : std::string();
    }();
    return text;
}

class TextPartsTest : public testing::TestWithParam<text_case> {};

TEST_P(TextPartsTest, GivesDensestsAnswer) {
    const std::string native = rmat_text();
    ASSERT_FALSE(native.empty());
    scratch_folder folder;
    write_file(folder.path("graph.txt"), GetParam().dress(native));
    expect_densest_answer(GetParam().options, folder.path("graph.txt"));
}

INSTANTIATE_TEST_SUITE_P(Dresses, TextPartsTest, testing::ValuesIn(text_cases()), test_support::row_name());

// A regular text file is read in parts: rank 0 holds no more of it than
// the others do (reading it whole, it held several times theirs).
TEST(TextMemoryTest, EveryRankHoldsItsOwnPart) {
    // With one rank there is no other peak to compare with, and the minimum taken below would be
    // over an empty range.
    if (rank_count() == 1) GTEST_SKIP() << "one rank reads the whole graph";
    scratch_folder folder;
    const process_result graph = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "17", "16", "2"});
    ASSERT_TRUE(graph.exited && graph.exit_status == 0);
    const std::string path = folder.path("graph.txt");
    write_file(path, graph.out);
    const process_result ranks = run_mpi({"--quiet", "--output", folder.path("set"), path});
    ASSERT_TRUE(ranks.exited && ranks.exit_status == 0) << describe(ranks);
    const std::vector<std::string> lines = own_lines(ranks.err);
    ASSERT_EQ(lines.size(), 1u) << ranks.err;
    EXPECT_NE(lines[0].find("read in parts"), std::string::npos) << lines[0];
    const size_t at = lines[0].find("peak memory per rank: ");
    ASSERT_NE(at, std::string::npos) << lines[0];
    std::vector<long long> peaks;
    // 22 is the length of the label before the list. Each round reads the number at p, with stoll
    // stopping at the first character that is not a digit, then moves past the next ", " or to the
    // end of the line. "12, 10" gives 12 and 10.
    for (size_t p = at + 22; p < lines[0].size(); p = lines[0].find(", ", p) == std::string::npos ? lines[0].size() : lines[0].find(", ", p) + 2)
        peaks.push_back(std::stoll(lines[0].substr(p)));
    // The parsing takes whatever follows the label as peaks, so the count must match before the
    // values are trusted as one per rank.
    ASSERT_EQ(peaks.size(), static_cast<size_t>(rank_count())) << lines[0];
    const long long least_other = *std::min_element(peaks.begin() + 1, peaks.end());
    // Allows rank 0 up to twice the smallest peak of the others: with others at 60 and 70, 100
    // passes and 130 fails.
    EXPECT_LE(peaks[0], 2 * least_other) << lines[0];
}

// A problem on a line far into the file, in a later rank's range, is
// densest's line; of two, the first in the file is the one named.
struct text_problem_case {
    const char* name;
    std::string (*spoil)(const std::string& native);
};

// Puts extra lines into the text at fractions of its line count: with 1000 lines, 0.5 places a
// line just before lines[500]. The header is index 0 and the loop starts at 1, so nothing can go
// in above it. Without the header the result is a plain edge list.
std::string with_lines_at(const std::string& native, bool keep_header, std::vector<std::pair<double, std::string>> put) {
    const std::vector<std::string> lines = lines_of(native);
    std::string out = keep_header ? lines[0] + "\n" : "";
    for (size_t i = 1; i < lines.size(); ++i) {
        for (const auto& [where, line] : put)
            if (i == static_cast<size_t>(where * static_cast<double>(lines.size()))) out += line + "\n";
        out += lines[i] + "\n";
    }
    return out;
}

std::vector<text_problem_case> text_problem_cases() {
    return {
        {"OneFieldNearTheEnd", [](const std::string& native) { return with_lines_at(native, false, {{0.9, "17"}}); }},
        {"TwoProblemsTheFirstNamed", [](const std::string& native) {
             // The earlier line has 17 fields and the later one a single field. The two problems
             // differ, so the line printed shows which one was named.
             return with_lines_at(native, false, {{0.55, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"}, {0.8, "5"}});
         }},
        {"BadNameInTheMiddle", [](const std::string& native) {
             // A hex escape takes every hex digit after it, so \x01b is the single byte 0x1b: the
             // first field is 'a' and a control character, the second is "c".
             return with_lines_at(native, false, {{0.6, std::string("a\x01b c")}});
         }},
        {"NativeWithABadReferenceLine", [](const std::string& native) { return native + "0.5\n1.5\nabc\n2\n"; }},
        {"NativeWithTooManyReferenceLines", [](const std::string& native) {
             std::string text = native;
             // The loop includes 4096 and so adds 4097 lines, where the accepted case above adds
             // only 300.
             for (int v = 0; v <= 4096; ++v) text += "1\n";
             return text;
         }},
        {"NativeHeaderCountsTooLarge", [](const std::string& native) {
             // Replaces the header's first number and keeps the rest of the text. 5000000000 is
             // more than 32 bits can hold.
             return "5000000000 " + native.substr(native.find(' ') + 1);
         }},
    };
}

std::ostream& operator<<(std::ostream& out, const text_problem_case& c) { return out << c.name; }

class TextPartsProblemTest : public testing::TestWithParam<text_problem_case> {};

TEST_P(TextPartsProblemTest, EndsAllWithDensestsLine) {
    const std::string native = rmat_text();
    ASSERT_FALSE(native.empty());
    scratch_folder folder;
    const std::string path = folder.path("graph.txt");
    write_file(path, GetParam().spoil(native));
    expect_densest_line({"--quiet", path});
}

INSTANTIATE_TEST_SUITE_P(Problems, TextPartsProblemTest, testing::ValuesIn(text_problem_cases()),
                         test_support::row_name());

TEST(ProblemTest, OptionsOfTheCertifiedGapAreUsageErrors) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--gap", "0.1"}, {"--trace", "t.csv"}, {"--solver", "frankwolfe"}}) {
        std::vector<std::string> arguments = options;
        // No such file is written, so the status 2 and the option's name in the message must come
        // from the option and not from the input.
        arguments.push_back("graph.txt");
        const process_result ranks = run_mpi(arguments);
        ASSERT_TRUE(ranks.exited) << describe(ranks);
        EXPECT_EQ(ranks.exit_status, 2) << options[0];
        ASSERT_EQ(own_lines(ranks.err).size(), 1u) << ranks.err;
        EXPECT_NE(own_lines(ranks.err)[0].find(options[0]), std::string::npos) << ranks.err;
    }
}

// --- a rank that dies, a core that does not fit ---

TEST(KilledRankTest, LeavesTheOldOutput) {
    scratch_folder folder;
    const process_result graph = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "10", "8", "2"});
    ASSERT_TRUE(graph.exited && graph.exit_status == 0);
    write_file(folder.path("graph.txt"), graph.out);
    write_file(folder.path("set.txt"), "the old set\n");
    const process_result ranks = run_mpi({"--quiet", "--output", folder.path("set.txt"), folder.path("graph.txt")}, "",
                                         DSG_DENSEST_MPI_KILL_HOOKED_PATH);
    // The surviving ranks must not wait for the dead one. How the run ends is left open below: by
    // a signal or with any status but 0.
    ASSERT_FALSE(ranks.hung);
    EXPECT_FALSE(ranks.exited && ranks.exit_status == 0) << describe(ranks);
    EXPECT_EQ(read_file(folder.path("set.txt")), "the old set\n");
}

// The bounds in the line are certified: the lower one is a set's density,
// at most densest's optimum, and the largest core number is at least it.
TEST(CoreTooLargeTest, EndsWithStatusFourAndTheBoundsKnown) {
    if (rank_count() == 1) GTEST_SKIP() << "one rank holds the whole graph and gathers nothing";
    scratch_folder folder;
    const process_result graph = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "11", "8", "4"});
    ASSERT_TRUE(graph.exited && graph.exit_status == 0);
    const std::string path = folder.path("graph.txt");
    write_file(path, graph.out);
    write_file(folder.path("set.txt"), "the old set\n");
    // densest's exact optimum on the same graph, against which both bounds are checked.
    const process_result single = run_densest({"--json", "--quiet", path});
    ASSERT_TRUE(single.exited && single.exit_status == 0) << describe(single);
    const auto optimum = parse_summary(single.out);
    const process_result ranks = run_mpi({"--memory-budget", "1K", "--output", folder.path("set.txt"), path});
    ASSERT_TRUE(ranks.exited) << describe(ranks);
    EXPECT_EQ(ranks.exit_status, 4);
    EXPECT_EQ(ranks.out, "");
    EXPECT_EQ(read_file(folder.path("set.txt")), "the old set\n");
    const std::vector<std::string> lines = own_lines(ranks.err);
    ASSERT_EQ(lines.size(), 1u) << ranks.err;
    const std::string& line = lines[0];
    const size_t least = line.find("at least ");
    const size_t most = line.find("and at most ");
    ASSERT_NE(least, std::string::npos) << line;
    ASSERT_NE(most, std::string::npos) << line;
    const long long num = std::stoll(line.substr(least + 9));
    // The search for '/' starts at the bound, so slashes in a path earlier in the line are passed
    // over. The offsets 9 and 12 around it are the lengths of "at least " and "and at most ".
    const long long den = std::stoll(line.substr(line.find('/', least) + 1));
    const long long k_max = std::stoll(line.substr(most + 12));
    const long long opt_num = std::stoll(optimum.at("density_num"));
    const long long opt_den = std::stoll(optimum.at("density_den"));
    // Compares the fractions by multiplying across, so nothing is rounded: 7/2 against 15/4
    // becomes 28 <= 30. This needs both denominators to be positive. The next line does the same
    // for the upper bound, whose denominator is 1.
    EXPECT_LE(num * opt_den, opt_num * den) << line;
    EXPECT_GE(k_max * opt_den, opt_num) << line;
}

}  // namespace
