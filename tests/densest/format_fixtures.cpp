// The fixtures of the format tests.
#include "format_fixtures.h"

#include <cstdint>
#include <utility>

#include "gzip_bytes.h"

namespace densest_test {

const char* const standard_input_prefix = "densest: standard input: ";

namespace {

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

const std::vector<std::string> k4_native = {"0", "1", "2", "3"};
const std::vector<std::string> k4_mtx = {"1", "2", "3", "4"};
const std::vector<std::string> k4_snap = {"7", "42", "99", "1000000"};
const std::vector<std::string> k4_tens = {"10", "20", "30", "40"};
const std::vector<std::string> path_tens = {"10", "20", "30", "40", "50", "60"};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int k = 0; k < times; ++k) all += text;
    return all;
}

std::string little_endian_pairs(const std::vector<uint32_t>& ids) {
    std::string bytes;
    for (const uint32_t id : ids)
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((id >> (8 * k)) & 0xff);
    return bytes;
}

const std::string bin32_k4_path = little_endian_pairs({0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 2, 3, 3, 4, 4, 5});
const std::string bin32_sparse_k4_path = little_endian_pairs(
    {3, 5000, 3, 70000, 3, 2147483646, 5000, 70000, 5000, 2147483646, 70000, 2147483646, 2147483646, 9, 9, 10});

// The text with every line break written `line_end` (old Mac files end
// their lines with a lone CR).
std::string with_line_ends(const std::string& text, const std::string& line_end) {
    std::string out;
    for (const char c : text) out += c == '\n' ? line_end : std::string(1, c);
    return out;
}

// The K4 a, b, c, d with the path d - e - f, as "a b" lines.
std::string named_edges(const std::vector<std::string>& v, const std::string& between, const std::string& after = "") {
    const int pairs[8][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}};
    std::string text;
    for (const auto& pair : pairs) text += v[static_cast<size_t>(pair[0])] + between + v[static_cast<size_t>(pair[1])] + after + "\n";
    return text;
}

struct everyday_case : format_case {
    const char* gzip_name;
};

// Vertex names, header lines, a byte-order mark, CSV quoting and weights.
std::vector<everyday_case> everyday_cases() {
    const std::vector<std::string> people = {"alice", "bob", "carol", "dave", "erin", "frank"};
    const std::vector<std::string> tens = {"10", "20", "30", "40", "50", "60"};
    const std::vector<std::string> k4_people = {"alice", "bob", "carol", "dave"};
    const auto c = [](const char* name, const char* gzip_name, std::string text, std::vector<std::string> options,
                      const char* format, long long records, long long comments, bool count_header, long long n,
                      long long m, std::vector<std::string> set, long long extra, bool header, bool names) {
        everyday_case e{{name, std::move(text), std::move(options), packing::none, false, format, records, 0, 0,
                         comments, count_header, n, m, std::move(set), extra, header, names},
                        gzip_name};
        return e;
    };
    return {
        // Any field that is not an id makes the file a labelled edge list.
        c("Names", "GzipNames", named_edges(people, " "), {}, "edge list", 8, 0, false, 6, 8, k4_people, 0, false,
          true),
        // An id with a leading zero is a name as written: 7 and 007 are two
        // vertices, and ids name themselves by their digits.
        c("NamesBesideIds", "GzipNamesBesideIds", named_edges({"alice", "7", "007", "bob", "x", "y"}, "\t"), {},
          "edge list", 8, 0, false, 6, 8, {"007", "7", "alice", "bob"}, 0, false, true),
        // RFC 4180 quoting: separators inside quotes, "" for a quote.
        c("QuotedCsvFields", "GzipQuotedCsvFields",
          named_edges({"\"Smith, Ann\"", "\"O\"\"Neil\"", "Lee", "\"Kim\"", "\"New York\"", "Oslo"}, ","), {},
          "edge list", 8, 0, false, 6, 8, {"Kim", "Lee", "O\"Neil", "Smith, Ann"}, 0, false, true),
        c("CsvHeaderAboveIds", "GzipCsvHeaderAboveIds", "source,target\n" + named_edges(tens, ","), {}, "edge list", 8,
          0, false, 6, 8, k4_tens, 0, true, false),
        // A third column is noted and ignored: densities count edges.
        c("HeaderAndWeightColumn", "GzipHeaderAndWeightColumn", "from to weight\n" + named_edges(tens, " ", " 0.5"), {},
          "edge list", 8, 0, false, 6, 8, k4_tens, 8, true, false),
        c("WeightColumn", "GzipWeightColumn", named_edges(tens, ",", ",2.5"), {}, "edge list", 8, 0, false, 6, 8,
          k4_tens, 8, false, false),
        // The usual column names above names.
        c("HeaderAboveNames", "GzipHeaderAboveNames", "\"Source\",\"Target\"\n" + named_edges(people, ","), {},
          "edge list", 8, 0, false, 6, 8, k4_people, 0, true, true),
        // SNAP's header is a comment line.
        c("SnapHeaderComment", "GzipSnapHeaderComment", "# FromNodeId\tToNodeId\n" + named_edges(tens, "\t"), {},
          "edge list", 8, 1, false, 6, 8, k4_tens, 0, false, false),
        c("ByteOrderMark", "GzipByteOrderMark", "\xef\xbb\xbf" + named_edges(people, ","), {}, "edge list", 8, 0,
          false, 6, 8, k4_people, 0, false, true),
        c("ByteOrderMarkOnNative", "GzipByteOrderMarkOnNative", "\xef\xbb\xbf" + native_k4_path, {}, "native", 8, 0,
          false, 6, 8, k4_native, 0, false, false),
        // --labels string: ids are names too, in byte order.
        c("LabelsStringOnIds", "GzipLabelsStringOnIds", named_edges({"9", "10", "100", "11", "12", "13"}, " "),
          {"--labels", "string"}, "edge list", 8, 0, false, 6, 8, {"10", "100", "11", "9"}, 0, false, true),
        // --labels numeric: 007 is the id 7.
        c("LabelsNumericLeadingZeros", "GzipLabelsNumericLeadingZeros",
          named_edges({"007", "8", "9", "10", "11", "12"}, " "), {"--labels=numeric"}, "edge list", 8, 0, false, 6, 8,
          {"7", "8", "9", "10"}, 0, false, false),
    };
}

// The delimiter, told once from the first lines or given, and headers of
// any column names.
std::vector<everyday_case> delimiter_and_header_cases() {
    const std::vector<std::string> people = {"alice", "bob", "carol", "dave", "erin", "frank"};
    const std::vector<std::string> k4_people = {"alice", "bob", "carol", "dave"};
    const std::vector<std::string> club = {"Mr Hi", "Member 2", "Member 3", "Officer A", "John A", "Member 6"};
    const std::vector<std::string> k4_club = {"Member 2", "Member 3", "Mr Hi", "Officer A"};
    const std::vector<std::string> tens = {"10", "20", "30", "40", "50", "60"};
    const auto c = [](const char* name, const char* gzip_name, std::string text, std::vector<std::string> options,
                      long long records, long long n, long long m, std::vector<std::string> set, long long extra,
                      bool header, bool names, const char* delimiter, const char* first_line) {
        everyday_case e{{name, std::move(text), std::move(options), packing::none, false, "edge list", records, 0, 0,
                         0, false, n, m, std::move(set), extra, header, names, delimiter, first_line},
                        gzip_name};
        return e;
    };
    return {
        // What Python's csv module writes by default: names with blanks,
        // unquoted.
        c("CsvNamesWithBlanks", "GzipCsvNamesWithBlanks", "source,target\n" + named_edges(club, ","), {}, 8, 6, 8,
          k4_club, 0, true, true, ",", "column names"),
        // Blanks at the ends of a field are trimmed, those inside kept.
        c("TabNamesTrimmed", "GzipTabNamesTrimmed", named_edges(club, " \t ", " "), {}, 8, 6, 8, k4_club, 0, false,
          true, "tab", "edge"),
        // A comma on some lines only: the semicolon is on every one.
        c("SemicolonNamesWithCommas", "GzipSemicolonNamesWithCommas",
          named_edges({"Smith, Ann", "Lee", "Kim", "Ng", "Oslo", "Rome"}, ";"), {}, 8, 6, 8,
          {"Kim", "Lee", "Ng", "Smith, Ann"}, 0, false, true, ";", "edge"),
        // Column names that are no usual ones, above names that never
        // repeat them.
        c("UnknownHeaderAuthors", "GzipUnknownHeaderAuthors", "author,coauthor\n" + named_edges(people, ","), {}, 8, 6,
          8, k4_people, 0, true, true, ",", "column names"),
        c("UnknownHeaderWithBlanks", "GzipUnknownHeaderWithBlanks",
          "Character A,Character B\n" + named_edges(club, ","), {}, 8, 6, 8, k4_club, 0, true, true, ",",
          "column names"),
        c("UnknownHeaderWithWeight", "GzipUnknownHeaderWithWeight",
          "name1,name2,weight\n" + named_edges(people, ",", ",0.5"), {}, 8, 6, 8, k4_people, 8, true, true, ",",
          "column names"),
        // The names are vertices below, but "weight" is no number where
        // every other line has one.
        c("HeaderByItsWeightColumn", "GzipHeaderByItsWeightColumn",
          "alice,bob,weight\n" + named_edges(people, ",", ",-2.5e1"), {}, 8, 6, 8, k4_people, 8, true, true, ",",
          "column names"),
        // Commas inside names on every line: told as comma-separated
        // unless the delimiter is given.
        c("DelimiterGivenBlank", "GzipDelimiterGivenBlank",
          named_edges({"Smith,A", "Lee,B", "Kim,C", "Ng,D", "x,y", "z,w"}, " "), {"--delimiter", "blank"}, 8, 6, 8,
          {"Kim,C", "Lee,B", "Ng,D", "Smith,A"}, 0, false, true, "blank", "edge"),
        c("DelimiterGivenTab", "GzipDelimiterGivenTab",
          named_edges({"Smith, A", "Lee, B", "Kim, C", "Ng, D", "x, y", "z, w"}, "\t"), {"--delimiter=tab"}, 8, 6, 8,
          {"Kim, C", "Lee, B", "Ng, D", "Smith, A"}, 0, false, true, "tab", "edge"),
        // --header yes takes a first line of ids as column names; --header
        // no reads usual column names as an edge.
        c("HeaderYes", "GzipHeaderYes", "1 2\n" + named_edges(tens, " "), {"--header", "yes"}, 8, 6, 8, k4_tens, 0,
          true, false, "blank", "column names"),
        c("HeaderNo", "GzipHeaderNo", "source,target\n" + named_edges(people, ","), {"--header=no"}, 9, 8, 9,
          k4_people, 0, false, true, ",", "edge"),
        // Comma-separated ids: the same graph as blank-separated ones.
        c("CommaSeparatedIds", "GzipCommaSeparatedIds", named_edges(tens, ","), {}, 8, 6, 8, k4_tens, 0, false, false,
          ",", "edge"),
    };
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const format_case& c) { return out << c.name; }

std::vector<format_case> format_cases() {
    std::vector<format_case> cases = {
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
         {}, packing::none, false, "edge list", 8, 0, 0, 2, false, 6, 8, k4_tens, 8},
        // A first line "N M" with M the number of records after it, whose
        // ids 10 to 60 fit N = 60 vertices: a count header, not an edge.
        {"CountHeaderLine", "60 8\n10 20\n10 30\n10 40\n20 30\n20 40\n30 40\n40 50\n50 60\n", {}, packing::none,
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
         {}, packing::none, false, "Matrix Market", 14, 0, 6, 0, false, 6, 8, k4_mtx, 14},
        // Row 7 has no entry: no vertex of the graph (n counts the rows
        // that occur in entries).
        {"MatrixMarketIntegerRowWithoutEntry",
         "%%MatrixMarket matrix coordinate integer general\n%\n7 7 8\n"
         "1 2 3\n1 3 3\n1 4 3\n2 3 3\n2 4 3\n3 4 3\n4 5 3\n5 6 3\n",
         {}, packing::none, false, "Matrix Market", 8, 0, 0, 0, false, 6, 8, k4_mtx, 8},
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
        // Lone CR line ends, in every text format, alone or among LF and
        // CRLF ones: a CR ends a line as an LF does.
        {"LoneCrEdgeList", with_line_ends(named_edges(path_tens, " "), "\r"), {}, packing::none, true,
         "edge list", 8, 0, 0, 0, false, 6, 8, k4_tens},
        {"LoneCrCommentsAndWeights",
         "# made on an old Mac\r10,20,1\r10,30,1\r\r10,40,1\r20,30,1\r% half way\r20,40,1\r30,40,1\r40,50,1\r50,60,1",
         {}, packing::none, false, "edge list", 8, 0, 0, 2, false, 6, 8, k4_tens, 8},
        {"MixedLineEnds", "10 20\r10 30\r\n10 40\n20 30\r\r20 40\r\n\r\n30 40\n\r40 50\r50 60\r\n", {},
         packing::none, false, "edge list", 8, 0, 0, 0, false, 6, 8, k4_tens},
        {"LoneCrNative", with_line_ends(native_k4_path, "\r"), {}, packing::none, true, "native", 8, 0, 0, 0, false,
         6, 8, k4_native},
        {"LoneCrNativeForcedWithReferenceLoads", with_line_ends(native_k4_path + "1.5\n2.5\n", "\r"),
         {"--format", "native"}, packing::none, false, "native", 8, 0, 0, 0, false, 6, 8, k4_native},
        {"LoneCrMatrixMarket", with_line_ends(mtx_symmetric, "\r"), {}, packing::none, true, "Matrix Market", 9, 1,
         0, 0, false, 6, 8, k4_mtx},
        {"GzipLoneCrEdgeList", with_line_ends(named_edges(path_tens, "\t"), "\r"), {}, packing::gzip, false,
         "edge list", 8, 0, 0, 0, false, 6, 8, k4_tens},
        // Longer than the delimiter is told from: its lines end at CRs too.
        {"LoneCrCommaFileBeyondTheSample", with_line_ends(named_edges(path_tens, ",") + repeated("% pad\n", 12000), "\r"),
         {}, packing::none, true, "edge list", 8, 0, 0, 12000, false, 6, 8, k4_tens},
        // The K4 as little-endian 32-bit pairs (graph_gen --binary).
        {"Bin32", bin32_k4_path, {"--format", "bin32"}, packing::none, true, "bin32", 8, 0, 0, 0, false, 6, 8,
         k4_native},
        // The K4 on ids 3, 5000, 70000, 2^31 - 2 and the path to 9 and 10:
        // ids far sparser than the records, so only those that occur are
        // vertices, written back as they are; from a file and a pipe.
        {"Bin32SparseIdsFromFile", bin32_sparse_k4_path, {"--format", "bin32"}, packing::none, true, "bin32", 8, 0, 0,
         0, false, 6, 8, {"3", "5000", "70000", "2147483646"}},
        {"Bin32SparseIdsFromStandardInput", bin32_sparse_k4_path, {"--format", "bin32"}, packing::none, false, "bin32",
         8, 0, 0, 0, false, 6, 8, {"3", "5000", "70000", "2147483646"}},
    };
    // The rules for the files people have, each read plain and compressed.
    std::vector<everyday_case> everyday = everyday_cases();
    for (everyday_case& c : delimiter_and_header_cases()) everyday.push_back(std::move(c));
    for (const everyday_case& c : everyday) {
        cases.push_back(c);
        format_case packed = c;
        packed.packed = packing::gzip;
        packed.name = c.gzip_name;
        cases.push_back(packed);
    }
    return cases;
}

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
        // An id above N: the first line is the edge 5 - 2 of a triangle.
        {"IdAboveNFirstEdgeKept", "5 2\n2 9\n9 5\n", false, 3, 3, 3},
        // Fewer distinct ids than N, from 1 up to more than N.
        {"OneBasedIdAboveNFirstEdgeKept", "5 2\n1 2\n3 7\n", false, 3, 5, 3},
        // Exactly N distinct ids, not from 0: N counts the vertices, as
        // SNAP's "Nodes:" does above its own ids.
        {"StatedVertexCountOfSparseIds", "4 3\n10 20\n20 30\n30 40\n", true, 3, 4, 3},
        {"StatedVertexCountButIdsFromZero", "4 3\n0 20\n20 30\n30 40\n", false, 4, 6, 4},
        // --format snap takes a count line as auto does; edgelist reads
        // every line as an edge.
        {"SnapFormatSkipsCountLine", "4 5\n1 2\n1 3\n2 3\n3 4\n4 1\n", true, 5, 4, 5, {"--format", "snap"}},
        {"SnapFormatKeepsAnIdAboveN", "5 2\n2 9\n9 5\n", false, 3, 3, 3, {"--format=snap"}},
        {"EdgeListFormatKeepsCountLine", "4 5\n1 2\n1 3\n2 3\n3 4\n4 1\n", false, 6, 5, 6, {"--format", "edgelist"}},
    };
}

std::ostream& operator<<(std::ostream& out, const refused_case& c) { return out << c.name; }

std::vector<refused_case> refused_cases() {
    const std::string mtx = "%%MatrixMarket matrix coordinate pattern general\n";
    const std::string packed = test_support::gzip_bytes(native_k4_path);
    const std::string prefix = standard_input_prefix;
    const std::string gml_refusal =
        "this is a GML file, which densest does not read; convert it to an edge list of its labels with "
        "densest-gml-to-edges IN.gml OUT.csv (tools/gml_to_edges.py)";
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
        // Not a number at all, however many digits come before the letter.
        {"LetterAfterDigitsBeyond64Bits", "1 2\n184467440737095516160x 1\n", {"--labels", "numeric"},
         prefix + "line 2: vertex id '184467440737095516160x' is not a non-negative integer"},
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
        {"GmlCompressed", test_support::gzip_bytes("graph [\n]\n"), {}, prefix + gml_refusal},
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
        // Zero bytes after the last member are padding; a lone byte is not.
        {"GzipPaddingThenByte", packed + std::string(5, '\0') + "x", {},
         prefix + "unexpected bytes after the end of the gzip data"},
        // bin32: 8 bytes a record, ids up to 2^31 - 2.
        {"Bin32CutRecord", bin32_k4_path.substr(0, 13), {"--format", "bin32"},
         prefix + "the bin32 input holds 13 bytes, which is not a whole number of 8-byte records (two 32-bit ids "
                  "each)"},
        {"Bin32IdTooLarge", little_endian_pairs({0, 1, 2, 2147483647}), {"--format", "bin32"},
         prefix + "record 2 (byte 8): vertex id 2147483647 is above 2147483646, the largest id a vertex can have"},
        {"Bin32Empty", "", {"--format", "bin32"}, prefix + "the input holds no vertices"},
        // Quoting and names.
        {"QuoteNotClosed", "a b\n\"c d\n", {}, prefix + "line 2: a quoted field is not closed on its line"},
        {"TextAfterClosingQuote", "a b\n\"c\"d e\n", {}, prefix + "line 2: text after the closing quote of a field"},
        {"EmptyQuotedName", "a b\nc \"\"\n", {}, prefix + "line 2: vertex name '' is empty"},
        {"NameNotUtf8", "a b\nc \xff\xfe\n", {}, prefix + "line 2: vertex name '\\xff\\xfe' is not UTF-8 text"},
        {"ControlCharacterInQuotes", "a b\n\"c\td\" e\n", {},
         prefix + "line 2: vertex name 'c\\x09d' holds a control character"},
        // A line that does not fit the delimiter of the file, told from its
        // first lines or given.
        {"CommaFileLineWithoutComma", "a,b\nc,d\ne f\n", {},
         prefix + "line 3: expected two fields separated by ',' (the file's delimiter, see --delimiter), found one"},
        {"TabFileLineWithBlanks", "# tabs\n" + repeated("a\tb\n", 10) + "e f\n", {},
         prefix + "line 12: expected two fields separated by a tab (the file's delimiter, see --delimiter), found one"},
        // A comma on more than half of the first lines makes a comma file.
        {"CommaOnMostFirstLines", "a,b\nc;d\nb,c\n", {},
         prefix + "line 2: expected two fields separated by ',' (the file's delimiter, see --delimiter), found one"},
        {"DelimiterGivenNotOnTheLine", "a b\n", {"--delimiter", ";"},
         prefix + "line 1: expected two fields separated by ';' (the file's delimiter, see --delimiter), found one"},
        // Blank-separated: a comma is part of a field.
        {"BlankFileLineWithComma", "1 2\n2,3\n", {},
         prefix + "line 2: expected two vertex ids, found one field"},
        {"EmptyFieldBetweenCommas", "a,b\n,c\n", {}, prefix + "line 2: vertex name '' is empty"},
        // More fields than an edge with its attribute columns has: lines
        // run together, not a weight.
        {"TooManyBlankFields", "1 2\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n", {},
         prefix + "line 2: 17 fields, more than the 16 an edge record may have (its two endpoints and up to 14 "
                  "more columns)"},
        {"TooManyCommaFields", "1,2,3\n" + std::string("4,5") + std::string(40, ',') + "\n", {},
         prefix + "line 2: 42 fields, more than the 16 an edge record may have (its two endpoints and up to 14 "
                  "more columns)"},
        {"TooManyFieldsOnTheFirstLine", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n1 2\n", {},
         prefix + "line 1: 18 fields, more than the 16 an edge record may have (its two endpoints and up to 14 "
                  "more columns)"},
        // Lines ended by a lone CR count in line numbers, in every format;
        // a CRLF pair is one line break.
        {"LoneCrLineNumbers", "1 2\r2 3\r3\r", {}, prefix + "line 3: expected two vertex ids, found one field"},
        {"MixedLineEndsLineNumbers", "1 2\r\n2 3\r\r4\n5 6\r", {},
         prefix + "line 4: expected two vertex ids, found one field"},
        {"LoneCrNamesLineNumbers", "a b\rc d\r\re \"f\r", {},
         prefix + "line 4: a quoted field is not closed on its line"},
        {"LoneCrMatrixMarketLineNumbers", "%%MatrixMarket matrix coordinate pattern general\r3 3 2\r1 2\r4 1\r", {},
         prefix + "line 4: row index 4 is outside 1..3"},
        {"LoneCrMatrixMarketFewerEntries",
         "%%MatrixMarket matrix coordinate pattern general\r\n3 3 3\r1 2\r\n2 3\r", {},
         prefix + "line 4: the size line gives 3 entries, the file holds 2"},
        {"LoneCrNativeEndpointOutside", "3 1\r0 5\r", {"--format", "native"},
         prefix + "input line 2: an edge endpoint 5 is outside the vertex range [0, 3)"},
        {"LoneCrNativeSignBeforeCr", "3 1\r0 -\r", {"--format", "native"},
         prefix + "input line 2: expected an edge endpoint (an integer), found byte 0x0d"},
        {"LoneCrNativeReferenceLine", "3 1\r0 1\r1.5\rx\r", {"--format", "native"},
         prefix + "stod: input line 4: reference line does not start with a number"},
        {"LoneCrNativeTooManyReferenceLines", "2 1\r\n0 1 7\r1\r\n2\r3\r", {"--format", "native"},
         prefix + "input line 5: more reference lines than the 2 vertices"},
        // Unicode's line breaks in a name, which a one-name-per-line output
        // would split for a Unicode-aware reader; other C1 controls too.
        {"NextLineInName", "a b\nc\xc2\x85" "d e\n", {},
         prefix + "line 2: vertex name 'c\\xc2\\x85d' holds a control character"},
        {"C1ControlInName", "a b\ne \"\xc2\x9f\"\n", {},
         prefix + "line 2: vertex name '\\xc2\\x9f' holds a control character"},
        {"LineSeparatorInName", "\xe2\x80\xa8 b\n", {},
         prefix + "line 1: vertex name '\\xe2\\x80\\xa8' holds a line separator"},
        {"ParagraphSeparatorInName", "a b\nc d\xe2\x80\xa9\n", {"--labels", "string"},
         prefix + "line 2: vertex name 'd\\xe2\\x80\\xa9' holds a paragraph separator"},
        // The first problem in the order of the file is the one reported.
        {"FirstProblemWins", "1 2\n2 3\n3\n4 5\n\"6\n", {}, prefix + "line 3: expected two vertex ids, found one field"},
    };
}


}  // namespace densest_test
