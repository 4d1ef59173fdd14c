// The formats densest reads, how it tells them apart, and what the
// conversion to a simple graph counts and keeps; input it refuses.
//
// Almost every fixture is the same graph in another dress:
//
//   a---b        K4 on a, b, c, d and the path d - e - f. The densest
//   |\ /|        set is the K4: 6 edges over 4 vertices = 1.5, above the
//   | X |        whole graph (8/6) and the K4 with e (7/5).
//   |/ \|
//   c---d---e---f
//
// so the reported set, in original ids, shows that relabelling, dropping
// and re-orienting edges kept the graph intact.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "densest_support.h"
#include "table_rows.h"

#if defined(__SANITIZE_ADDRESS__)
#define DSG_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DSG_TEST_SANITIZED 1
#endif
#endif

namespace {

using densest_test::number_of;
using densest_test::parse_summary;
using densest_test::read_lines;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;

enum class packing { none, gzip, gzip_two_members };

struct format_case {
    const char* name;
    std::string text;
    std::vector<std::string> options;  // extra options, such as --format
    packing packed;
    bool from_file;  // a file argument instead of standard input
    const char* format;
    long long records, self_loops, repeated_pairs, comment_lines;
    bool count_header_skipped;
    long long n, m;
    std::vector<std::string> densest_set;  // original ids, ascending
};

std::ostream& operator<<(std::ostream& out, const format_case& c) { return out << c.name; }

const std::string native_k4_path = "6 8\n0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n";

// a..f = 1000000, 7, 42, 99, 5, 123456789012: ids far apart and one beyond
// 32 bits; every K4 edge listed in both directions, CRLF line ends, SNAP's
// comment header, a self-loop at f and a vertex (555) seen only in a
// self-loop, which stays as an isolated vertex.
const std::string snap_directed =
    "# Directed graph (each unordered pair of nodes is saved once): example.txt\r\n"
    "# Nodes: 7 Edges: 16\r\n"
    "# FromNodeId\tToNodeId\r\n"
    "1000000\t7\r\n7\t1000000\r\n1000000\t42\r\n42\t1000000\r\n1000000\t99\r\n99\t1000000\r\n"
    "7\t42\r\n42\t7\r\n7\t99\r\n99\t7\r\n42\t99\r\n99\t42\r\n"
    "99\t5\r\n5\t123456789012\r\n123456789012\t123456789012\r\n555\t555\r\n";

const std::string mtx_symmetric =
    "%%MatrixMarket matrix coordinate pattern symmetric\n"
    "% K4 on 1..4 and the path 4 - 5 - 6, lower triangle, one diagonal entry\n"
    "6 6 9\n"
    "2 1\n3 1\n4 1\n3 2\n4 2\n4 3\n5 4\n6 5\n6 6\n";

std::vector<format_case> format_cases() {
    const std::vector<std::string> k4_native = {"0", "1", "2", "3"};
    const std::vector<std::string> k4_mtx = {"1", "2", "3", "4"};
    const std::vector<std::string> k4_snap = {"7", "42", "99", "1000000"};
    const std::vector<std::string> k4_tens = {"10", "20", "30", "40"};
    return {
        {"Native", native_k4_path, {}, packing::none, false, "native", 8, 0, 0, 0, false, 6, 8, k4_native},
        // The K4 edge 0 1 also as 1 0, self-loops at 5 and at the isolated
        // 6, and two reference loads at the end (accepted, not used).
        {"NativeLoopsRepeatsReferenceLoads",
         "7 11\n0 1\n1 0\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n5 5\n6 6\n1.5\n2.5\n", {}, packing::none, true,
         "native", 11, 2, 1, 0, false, 7, 8, k4_native},
        {"SnapDirectedCommentsCrlf", snap_directed, {}, packing::none, true, "edge list", 16, 2, 6, 3, false, 7, 8,
         k4_snap},
        // Commas, extra columns (weight, time), % comments and blank lines.
        {"CsvWithExtraColumns",
         "% source,target,weight,time\n10,20,1,1289241912\n10,30,-2,1289241913\n\n10,40,3,1\n"
         "20,30,4,2\n20,40,5,3\n% half way\n30,40,6,4\n40,50,7,5\n50,60,8,6\n",
         {}, packing::none, false, "edge list", 8, 0, 0, 2, false, 6, 8, k4_tens},
        // A first line "N M" with M the number of records after it, whose
        // ids lie beyond N: a count header, not an edge.
        {"CountHeaderLine", "6 8\n10 20\n10 30\n10 40\n20 30\n20 40\n30 40\n40 50\n50 60\n", {}, packing::none,
         false, "edge list", 8, 0, 0, 0, true, 6, 8, k4_tens},
        // The native fixture read as an edge list: its header becomes the
        // edge 6 8 (and two more vertices); the densest set stays.
        {"NativeTextForcedAsEdgeList", native_k4_path, {"--format", "edgelist"}, packing::none, false, "edge list", 9,
         0, 0, 0, false, 8, 9, k4_native},
        {"SnapAliasOfEdgeList", snap_directed, {"--format=snap"}, packing::none, false, "edge list", 16, 2, 6, 3,
         false, 7, 8, k4_snap},
        {"MatrixMarketSymmetric", mtx_symmetric, {}, packing::none, true, "Matrix Market", 9, 1, 0, 0, false, 6, 8,
         k4_mtx},
        // Both triangles given, so every K4 entry comes twice; the banner
        // in other letter cases; values after the indices.
        {"MatrixMarketGeneralReal",
         "%%MatrixMarket Matrix Coordinate REAL General\n"
         "6 6 14\n"
         "1 2 0.5\n2 1 0.5\n1 3 1e3\n3 1 1e3\n1 4 -1\n4 1 -1\n2 3 2\n3 2 2\n2 4 2\n4 2 2\n3 4 7\n4 3 7\n"
         "4 5 1\n5 6 1\n",
         {}, packing::none, false, "Matrix Market", 14, 0, 6, 0, false, 6, 8, k4_mtx},
        // Row 7 has no entry: no vertex of the graph (n counts the rows
        // that occur in entries).
        {"MatrixMarketIntegerRowWithoutEntry",
         "%%MatrixMarket matrix coordinate integer general\n%\n7 7 8\n"
         "1 2 3\n1 3 3\n1 4 3\n2 3 3\n2 4 3\n3 4 3\n4 5 3\n5 6 3\n",
         {}, packing::none, false, "Matrix Market", 8, 0, 0, 0, false, 6, 8, k4_mtx},
        // The K4 on rows 3, 5, 8, 13 and the path 13 - 20 - 21 of a 30 x 30
        // matrix: 6 vertices, written back with their row numbers.
        {"MatrixMarketSparseRowsCompacted",
         "%%MatrixMarket matrix coordinate pattern symmetric\n30 30 8\n"
         "5 3\n8 3\n13 3\n8 5\n13 5\n13 8\n20 13\n21 20\n",
         {}, packing::none, false, "Matrix Market", 8, 0, 0, 0, false, 6, 8, {"3", "5", "8", "13"}},
        {"GzipNativeFromFile", native_k4_path, {}, packing::gzip, true, "native", 8, 0, 0, 0, false, 6, 8, k4_native},
        {"GzipSnapFromStandardInput", snap_directed, {}, packing::gzip, false, "edge list", 16, 2, 6, 3, false, 7, 8,
         k4_snap},
        {"GzipMatrixMarket", mtx_symmetric, {}, packing::gzip, true, "Matrix Market", 9, 1, 0, 0, false, 6, 8, k4_mtx},
        // What `cat a.gz b.gz` gives: two members, one text.
        {"GzipTwoMembers", snap_directed, {}, packing::gzip_two_members, false, "edge list", 16, 2, 6, 3, false, 7, 8,
         k4_snap},
    };
}

class FormatTest : public testing::TestWithParam<format_case> {};

TEST_P(FormatTest, ConvertsAndFindsTheK4) {
    const format_case& c = GetParam();
    scratch_folder folder;
    std::string bytes = c.text;
    if (c.packed == packing::gzip) bytes = densest_test::gzip_bytes(c.text);
    if (c.packed == packing::gzip_two_members) {
        const size_t middle = c.text.find('\n', c.text.size() / 2) + 1;
        bytes = densest_test::gzip_bytes(c.text.substr(0, middle)) + densest_test::gzip_bytes(c.text.substr(middle));
    }
    std::vector<std::string> arguments = c.options;
    for (const char* option : {"--json", "--quiet", "--iterations", "50", "--output"}) arguments.push_back(option);
    arguments.push_back(folder.path("set.txt"));
    std::string input;
    if (c.from_file) {
        write_file(folder.path("graph"), bytes);
        arguments.push_back(folder.path("graph"));
    } else {
        input = bytes;
    }

    const auto result = run_densest(arguments, input);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    EXPECT_EQ(result.err, "");
    const auto summary = parse_summary(result.out);
    ASSERT_FALSE(summary.empty()) << result.out;
    EXPECT_EQ(summary.at("format"), c.format);
    EXPECT_EQ(summary.at("gzip"), c.packed == packing::none ? "false" : "true");
    EXPECT_EQ(number_of(summary, "records"), c.records);
    EXPECT_EQ(number_of(summary, "self_loops_dropped"), c.self_loops);
    EXPECT_EQ(number_of(summary, "repeated_pairs_dropped"), c.repeated_pairs);
    EXPECT_EQ(number_of(summary, "comment_lines"), c.comment_lines);
    EXPECT_EQ(summary.at("count_header_skipped"), c.count_header_skipped ? "true" : "false");
    EXPECT_EQ(number_of(summary, "n"), c.n);
    EXPECT_EQ(number_of(summary, "m"), c.m);
    EXPECT_EQ(number_of(summary, "density"), 1.5);
    EXPECT_EQ(number_of(summary, "set_edges"), 6);
    EXPECT_EQ(read_lines(folder.path("set.txt")), c.densest_set);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, testing::ValuesIn(format_cases()),
                         test_support::row_name());

// When a first line "N M" is a count header: M records follow it and N is
// at least the number of distinct ids (at least the largest id + 1 when the
// ids start at 0). Otherwise it is an edge like any other.
struct header_case {
    const char* name;
    std::string text;
    bool skipped;
    long long records, n, m;
};

std::ostream& operator<<(std::ostream& out, const header_case& c) { return out << c.name; }

std::vector<header_case> header_cases() {
    return {
        // 1 - 2 - 3 - 1: N = 1 is below the three ids.
        {"TriangleFirstEdgeKept", "1 2\n2 3\n3 1\n", false, 3, 3, 3},
        // N = 0 counts no vertex at all.
        {"HugeIdFirstEdgeKept", "0 1\n1 4000000000\n", false, 2, 3, 2},
        // 0-based ids up to 9 need N >= 10, although only 3 distinct occur.
        {"ZeroBasedIdsBeyondN", "# sparse\n3 2\n0 5\n5 9\n", false, 3, 5, 3},
        // M = 3, but 2 records follow.
        {"RecordCountDiffers", "5 3\n1 2\n2 3\n", false, 3, 4, 3},
        // SNAP's comment block, then counts; 0-based ids 0..3.
        {"SnapCountsAfterComments",
         "# Undirected graph: example.txt\n# Nodes: 4 Edges: 5\n4 5\n0 1\n0 2\n1 2\n2 3\n3 0\n", true, 5, 4, 5},
        // 1-based ids: N = 4 distinct ids, the largest being 4.
        {"OneBasedIdsUpToN", "4 5\n1 2\n1 3\n2 3\n3 4\n4 1\n", true, 5, 4, 5},
        // N may be larger than what is used (the comment makes it no native file).
        {"NAboveTheIdsUsed", "# c\n100 2\n7 8\n8 9\n", true, 2, 3, 2},
    };
}

class CountHeaderTest : public testing::TestWithParam<header_case> {};

TEST_P(CountHeaderTest, SkippedOnlyWhenConsistentWithTheFile) {
    const header_case& c = GetParam();
    const auto result = run_densest({"--json", "--quiet", "--iterations", "0"}, c.text);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    ASSERT_FALSE(summary.empty()) << result.out;
    EXPECT_EQ(summary.at("format"), "edge list");
    EXPECT_EQ(summary.at("count_header_skipped"), c.skipped ? "true" : "false");
    EXPECT_EQ(number_of(summary, "records"), c.records);
    EXPECT_EQ(number_of(summary, "n"), c.n);
    EXPECT_EQ(number_of(summary, "m"), c.m);
}

INSTANTIATE_TEST_SUITE_P(Formats, CountHeaderTest, testing::ValuesIn(header_cases()),
                         [](const testing::TestParamInfo<header_case>& param_info) { return param_info.param.name; });

// Input that cannot be used: exit status 1, nothing on standard output and
// one line on standard error naming the input and the place.
struct refused_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    std::string message;  // the whole line on standard error, without its line break
};

std::ostream& operator<<(std::ostream& out, const refused_case& c) { return out << c.name; }

std::vector<refused_case> refused_cases() {
    const std::string mtx = "%%MatrixMarket matrix coordinate pattern general\n";
    const std::string packed = densest_test::gzip_bytes(native_k4_path);
    const std::string prefix = "densest: standard input: ";
    const std::string gml_refusal =
        "this is a GML file, which densest does not read; convert it to an edge list, for instance with NetworkX: "
        "nx.write_edgelist(nx.read_gml('IN.gml', label=None), 'OUT.txt', data=False)";
    const std::string graphml_refusal =
        "this is a GraphML file, which densest does not read; convert it to an edge list, for instance with "
        "NetworkX: nx.write_edgelist(nx.convert_node_labels_to_integers(nx.read_graphml('IN.graphml')), 'OUT.txt', "
        "data=False)";
    return {
        // With --labels numeric every field must be an id (under auto these
        // are names).
        {"LetterAsId", "1 2\n2 x\n", {"--labels", "numeric"},
         prefix + "line 2: vertex id 'x' is not a non-negative integer"},
        {"NegativeId", "1 2\n-3 4\n", {"--labels=numeric"},
         prefix + "line 2: vertex id '-3' is not a non-negative integer"},
        {"IdBeyond64Bits", "18446744073709551616 1\n", {"--labels", "numeric"},
         prefix + "line 1: vertex id '18446744073709551616' is too large"},
        {"WordBesideAnIdOnTheFirstLine", "from 1\n1 2\n", {"--labels", "numeric"},
         prefix + "line 1: vertex id 'from' is not a non-negative integer"},
        {"OneField", "# c\n1 2\n3\n", {}, prefix + "line 3: expected two vertex ids, found one field"},
        {"NothingButComments", "# nodes: 0\n% none\n\n", {}, prefix + "the input holds no vertices"},
        {"Empty", "", {}, prefix + "the input holds no vertices"},
        {"MatrixMarketIndexBeyondSize", mtx + "3 3 2\n1 2\n4 1\n", {}, prefix + "line 4: row index 4 is outside 1..3"},
        {"MatrixMarketZeroIndex", mtx + "3 3 1\n1 0\n", {}, prefix + "line 3: column index 0 is outside 1..3"},
        {"MatrixMarketFewerEntries", mtx + "3 3 3\n1 2\n2 3\n", {},
         prefix + "line 4: the size line gives 3 entries, the file holds 2"},
        {"MatrixMarketMoreEntries", mtx + "3 3 1\n1 2\n2 3\n", {},
         prefix + "line 4: more entries than the 1 the size line gives"},
        {"MatrixMarketNotSquare", mtx + "3 4 1\n1 2\n", {},
         prefix + "line 2: the matrix is 3 x 4; a graph needs a square one"},
        {"MatrixMarketArray", "%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n4\n", {},
         prefix + "line 1: only coordinate Matrix Market files hold a graph, not 'array'"},
        {"MatrixMarketWithoutSizeLine", mtx + "% only a comment\n", {},
         prefix + "line 3: the size line 'ROWS COLUMNS ENTRIES' is missing"},
        {"MatrixMarketForcedOnEdgeList", "1 2\n", {"--format", "mtx"},
         prefix + "line 1: expected the banner '%%MatrixMarket matrix coordinate FIELD SYMMETRY'"},
        // The native format is read by the solvers' own reader, with its
        // messages.
        {"NativeEndpointOutside", "3 1\n0 5\n", {"--format", "native"},
         prefix + "input line 2: an edge endpoint 5 is outside the vertex range [0, 3)"},
        {"NativeTooFewEdges", "3 2\n0 1\n", {"--format", "native"},
         prefix + "input line 3: input ended after 1 of 2 edges"},
        // Bytes that cannot be shown as they are come escaped: controls,
        // bytes above 0x7e, and the backslash that starts an escape.
        {"UnprintableBytesEscaped", std::string("1 2\n\x01\x00\x7f\xff\\z 3\n", 14), {"--labels", "numeric"},
         prefix + "line 2: vertex id '\\x01\\x00\\x7f\\xff\\\\z' is not a non-negative integer"},
        // A long field is cut after its 32nd byte, before the escaping.
        {"LongFieldCutAfter32Bytes", "1 2\n" + std::string(31, 'x') + "\x01\x02 1\n", {},
         prefix + "line 2: vertex name '" + std::string(31, 'x') + "\\x01...' holds a control character"},
        // Formats densest does not read, told by their first lines.
        {"GmlAsNewmanWritesIt",
         "Creator \"Mark Newman on Fri Jul 21 12:39:27 2006\"\ngraph\n[\n  node\n  [\n    id 0\n  ]\n]\n", {},
         prefix + gml_refusal},
        {"GmlAfterCommentsAndBlankLines", "# made by hand\n\n  graph [\n    directed 0\n  ]\n", {},
         prefix + gml_refusal},
        {"GmlForcedAsEdgeList", "graph[ node [ id 1 ] ]\n", {"--format", "edgelist"}, prefix + gml_refusal},
        {"GmlCompressed", densest_test::gzip_bytes("graph [\n]\n"), {}, prefix + gml_refusal},
        {"GraphMl",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
         "<graph edgedefault=\"undirected\"><node id=\"n0\"/></graph></graphml>\n",
         {}, prefix + graphml_refusal},
        {"GraphMlWithoutDeclaration", "\n<graphml>\n</graphml>\n", {}, prefix + graphml_refusal},
        {"OtherXml", "<?xml version=\"1.0\"?>\n<gexf version=\"1.2\"></gexf>\n", {},
         prefix + "this is an XML file, which densest does not read; convert it to an edge list (one 'u v' per line)"},
        // Compression method 7 instead of deflate's 8.
        {"GzipCorrupt", std::string("\x1f\x8b\x07\x00\x00\x00\x00\x00\x00\x03rest", 14), {},
         prefix + "the gzip data is corrupt (unknown compression method)"},
        {"GzipTruncated", packed.substr(0, packed.size() / 2), {},
         prefix + "the gzip data ends early (truncated file?)"},
        {"GzipTrailingBytes", packed + "xyz", {}, prefix + "unexpected bytes after the end of the gzip data"},
    };
}

class RefusedInputTest : public testing::TestWithParam<refused_case> {};

TEST_P(RefusedInputTest, ExitsWithOneLine) {
    const refused_case& c = GetParam();
    std::vector<std::string> arguments = c.options;
    arguments.push_back("--quiet");
    const auto result = run_densest(arguments, c.bytes);
    ASSERT_TRUE(result.exited) << test_support::describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, RefusedInputTest, testing::ValuesIn(refused_cases()),
                         test_support::row_name());

TEST(InputFileTest, MissingFileIsNamed) {
    scratch_folder folder;
    const std::string path = folder.path("absent.txt");
    const auto result = run_densest({"--quiet", path});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "densest: cannot open " + path + ": No such file or directory\n");
}

TEST(InputFileTest, ErrorsNameTheFile) {
    scratch_folder folder;
    const std::string path = folder.path("bad.txt");
    write_file(path, "0 1\n1 two 2\n3\n");
    const auto result = run_densest({"--quiet", path});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "densest: " + path + ": line 3: expected two vertex ids, found one field\n");
}

// Another process appends to the file all the while densest reads it: the
// bytes read are no version the file ever had, so the run is refused. The
// writer never pauses, but it may be descheduled for the whole read on a
// busy machine, so a run that saw the file hold still is tried again.
TEST(InputFileTest, FileGrowingWhileReadIsRefused) {
    scratch_folder folder;
    const std::string path = folder.path("growing.txt");
    std::string edges;
    for (int k = 0; k < 400000; ++k) edges += std::to_string(k) + " " + std::to_string(k + 1) + "\n";
    write_file(path, edges);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return;
        while (!stop.load() && ::write(fd, "1 2\n", 4) == 4) {
        }
        ::close(fd);
    });
    int refused = 0;
    for (int attempt = 0; attempt < 5 && refused == 0; ++attempt) {
        const auto result = run_densest({"--quiet", "--iterations", "0", path});
        ASSERT_TRUE(result.exited) << test_support::describe(result);
        if (result.exit_status == 0) continue;
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "densest: " + path + ": the file changed while it was read\n");
        ++refused;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(refused, 1);
}

// A Matrix Market file of 80 bytes may declare 2^24, 2^31 - 1 or 2^40 rows:
// only the rows in entries become vertices, so its one entry makes a graph
// of 2 vertices, read and solved at once within 256 MiB (a vertex per row
// would take gigabytes and hours of solving). --output writes the rows.
TEST(DeclaredSizeTest, HugeMatrixWithOneEntry) {
    for (const char* rows : {"16777216", "2147483647", "1099511627776"}) {
        SCOPED_TRACE(rows);
        scratch_folder folder;
        const std::string text = std::string("%%MatrixMarket matrix coordinate pattern general\n") + rows + " " + rows +
                                 " 1\n" + rows + " 3\n";
        test_support::process_options options;
        options.input = text;
        options.hang_guard_seconds = 120;
#ifdef DSG_TEST_SANITIZED
        // AddressSanitizer reserves terabytes of address space.
        const std::string limit = "";
#else
        const std::string limit = "ulimit -v 262144 && ";
#endif
        const auto result = test_support::run_process(
            "/bin/sh",
            {"-c", limit + "exec \"$0\" \"$@\"", DSG_DENSEST_PATH, "--json", "--quiet", "--output",
             folder.path("set.txt")},
            options);
        ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
        const auto summary = parse_summary(result.out);
        ASSERT_FALSE(summary.empty()) << result.out;
        EXPECT_EQ(number_of(summary, "n"), 2);
        EXPECT_EQ(number_of(summary, "m"), 1);
        EXPECT_EQ(number_of(summary, "density"), 0.5);
        EXPECT_EQ(read_lines(folder.path("set.txt")), (std::vector<std::string>{"3", rows}));
    }
}

}  // namespace
