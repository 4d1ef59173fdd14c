// The parallel reader gives what the serial reference reader gives (the
// same lists, names and counts, or the same message) whatever the thread
// count and wherever the blocks and batches are cut: on every format
// fixture, plain and compressed, from a regular file and from a pipe; on
// inputs cut inside lines, numbers, CRLF pairs, comments and quoted
// fields; and on every graph of the shared data folder. Also the streamed
// gzip reader on large inputs, bin32 against graph_gen's text, and the
// memory check under an address-space limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "densest_support.h"
#include "files.h"
#include "format_fixtures.h"
#include "gzip_bytes.h"
#include "input_formats.h"
#include "run_process.h"
#include "sanitized_build.h"
#include "serial_reader.h"
#include "text_fields.h"

namespace {

using serial_reference::difference;
using serial_reference::reading;

struct fixture {
    std::string name;
    std::string bytes;
    input_format format = input_format::automatic;
    label_mode labels = label_mode::automatic;
    field_delimiter delimiter = field_delimiter::automatic;
    header_mode header = header_mode::automatic;
    bool weighted = false;
    size_t weight_field = 2;  // from 0
};

// The reader's options among a fixture's command-line options.
void take_options(const std::vector<std::string>& options, fixture& f) {
    for (size_t k = 0; k < options.size(); ++k) {
        std::string name = options[k];
        std::string value;
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (k + 1 < options.size()) {
            value = options[++k];
        }
        if (name == "--format") parse_format_name(value, f.format);
        if (name == "--labels") parse_label_mode(value, f.labels);
        if (name == "--delimiter") parse_delimiter(value, f.delimiter);
        if (name == "--header") parse_header_mode(value, f.header);
    }
}

// Every fixture of the format tests, as the bytes given to densest.
std::vector<fixture> every_fixture() {
    std::vector<fixture> all;
    for (const densest_test::format_case& c : densest_test::format_cases()) {
        fixture f{c.name, c.text};
        take_options(c.options, f);
        all.push_back(f);
    }
    for (const densest_test::header_case& c : densest_test::header_cases()) {
        fixture f{c.name, c.text};
        take_options(c.options, f);
        all.push_back(f);
    }
    for (const densest_test::refused_case& c : densest_test::refused_cases()) {
        fixture f{c.name, c.bytes};
        take_options(c.options, f);
        all.push_back(f);
    }
    return all;
}

read_options options_for(const fixture& f, int threads, size_t block_bytes, size_t batch_bytes) {
    read_options options;
    options.format = f.format;
    options.labels = f.labels;
    options.delimiter = f.delimiter;
    options.header = f.header;
    options.weighted = f.weighted && f.format != input_format::bin32w;
    if (f.weight_field != 2) options.weight_column = std::to_string(f.weight_field + 1);
    options.threads = threads;
    options.block_bytes = block_bytes;
    options.batch_bytes = batch_bytes;
    return options;
}

// Reads `f` every way given and compares each with the reference.
void expect_same_everywhere(const fixture& f, const std::vector<int>& threads, const std::vector<size_t>& blocks,
                            bool small_batches) {
    const reading expected =
        serial_reference::read(f.bytes, f.format, f.labels, f.delimiter, f.header, f.weighted, f.weight_field);
    for (const int t : threads)
        for (const size_t block : blocks)
            for (const bool pipe : {false, true}) {
                const size_t batch = small_batches && block != 0 ? 3 * block : 0;
                const reading got = serial_reference::load(f.bytes, options_for(f, t, block, batch), pipe);
                EXPECT_EQ(difference(expected, got), "") << f.name << ": " << t << " threads, blocks of " << block
                                                         << " bytes" << (pipe ? ", through a pipe" : "");
            }
}

// The fixtures in eight shares (every eighth from the share's own), so that
// the shares run side by side and none of them alone takes minutes.
class EveryFixture : public ::testing::TestWithParam<int> {};

TEST_P(EveryFixture, AsTheSerialReaderReadsIt) {
    const std::vector<fixture> all = every_fixture();
    for (size_t k = static_cast<size_t>(GetParam()); k < all.size(); k += 8) {
        const fixture& plain = all[k];
        SCOPED_TRACE(plain.name);
        expect_same_everywhere(plain, {1, 2, 3, 16}, {1, 2, 3, 7, 64, 0}, true);
        fixture packed = plain;
        packed.bytes = test_support::gzip_bytes(plain.bytes);
        expect_same_everywhere(packed, {1, 3, 16}, {1, 5, 0}, true);
    }
}

INSTANTIATE_TEST_SUITE_P(ParallelReaderTest, EveryFixture, ::testing::Range(0, 8));

// A text whose every cut falls somewhere awkward for some block size:
// CRLF pairs and lone CRs, comments of both kinds, numbers of every length up to 20
// digits, blank lines, quoted fields with separators inside, a header of
// names and extra columns.
TEST(ParallelReaderTest, CutsInsideLinesNumbersCrlfCommentsAndQuotes) {
    std::string ids = "from,to,weight\r\n# a comment, with commas\r\n";
    std::string names = "\"source\" \"target\"\n";
    for (int k = 0; k < 40; ++k) {
        const std::string u = std::to_string(uint64_t{1} << (k % 64 == 0 ? 1 : k));
        const std::string v = std::to_string((uint64_t{7} << k) % 1000003 + 12345678901234567ULL * (k % 3));
        ids += u + "," + v + (k % 4 == 0 ? ",0.5\r\n" : "\r\n");
        if (k % 7 == 0) ids += "% another comment\r\n\r\n";
        names += "\"n, " + u + "\",\"o\"\"" + v + "\"" + (k % 5 == 0 ? " 1 2\n" : "\n");
        if (k % 9 == 0) names += "   \n# x y\n";
    }
    const std::string native = "5 6\n0 1\r\n1   2\n2\t3\n\n3 4\n4 0\n0 2\n1.5\n2.5\n-3\n";
    // Every kind of line end, a lone CR among them, next to each other so
    // that a cut falls between a CR and the LF after it.
    const char* const line_ends[] = {"\r", "\r\n", "\n", "\r\r", "\r\n\r", "\n\r"};
    std::string mixed = "# old Mac\r";
    std::string mixed_names = "a,b\r";
    std::string mixed_mtx = "%%MatrixMarket matrix coordinate pattern general\r\n% rows\r50 50 40\r";
    for (int k = 0; k < 40; ++k) {
        const std::string end = line_ends[k % 6];
        const std::string u = std::to_string(k * 7 % 50 + 1);
        const std::string v = std::to_string(k * 13 % 50 + 1);
        mixed += u + (k % 5 == 0 ? "\t" : " ") + v + (k % 4 == 0 ? " 0.5" : "") + end;
        if (k % 9 == 0) mixed += "% c\r";
        mixed_names += "\"n" + u + "\" o" + v + end;
        mixed_mtx += u + " " + v + end;
    }
    const std::string native_lone_cr = "5 6\r0 1\r1   2\r2\t3\r\r3 4\r\n4 0\r0 2 9\r1.5\r\n2.5\r-3\r";
    const std::vector<fixture> texts = {{"Ids", ids},
                                        {"Names", names},
                                        {"NativeShapeWithReferenceLoads", native},
                                        {"NativeForced", "5\n6 0 1 1 2\n2 3 3 4 4 0 0 2 junk\n1\n",
                                         input_format::native},
                                        {"NamesForced", ids, input_format::edge_list, label_mode::names},
                                        {"MixedLineEnds", mixed},
                                        {"MixedLineEndsNames", mixed_names},
                                        {"MixedLineEndsMatrixMarket", mixed_mtx},
                                        {"NativeShapeLoneCr", native_lone_cr},
                                        {"NativeForcedLoneCr", native_lone_cr, input_format::native}};
    std::vector<size_t> every_size;
    for (size_t block = 1; block <= 48; ++block) every_size.push_back(block);
    for (const fixture& f : texts) {
        SCOPED_TRACE(f.name);
        expect_same_everywhere(f, {1, 3, 16}, every_size, true);
    }
}

// Lines that just miss the form read at once (two ids, spaces or tabs,
// a line break) and lines just inside it, next to plain ones so that a run
// of them ends there: the same records, counts and errors as the serial
// reader gives, under each label mode and wherever the blocks are cut.
TEST(ParallelReaderTest, LinesAtTheEdgeOfTheUsualForm) {
    const std::string plain = "1 2\n3 4\n";
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"LeadingZero", "01 5\n"},
        {"LeadingZeroSecond", "5 007\n"},
        {"Zero", "0 5\n"},
        {"Tab", "5\t6\n"},
        {"TabsAndSpacesAfter", "5 6 \t \n"},
        {"Crlf", "5 6\r\n"},
        {"CrThenBlank", "5 6\r \n"},
        {"BlankFirst", " 5 6\n"},
        {"EightDigits", "12345678 87654321\n"},
        {"NineDigits", "123456789 987654321\n"},
        {"SixteenDigits", "1234567890123456 6543210987654321\n"},
        {"SeventeenDigits", "12345678901234567 2\n"},
        {"NineteenDigits", "9999999999999999999 1\n"},
        {"TwentyDigits", "12345678901234567890 1\n"},
        {"AboveTwoToThe64", "18446744073709551616 1\n"},
        {"LargestId", "18446744073709551615 3\n"},
        {"ThirdField", "5 6 7\n"},
        {"CommaSeparated", "5,6\n"},
        {"Comment", "# 5 6\n"},
        {"CommentAfter", "5 6 # x\n"},
        {"OneField", "5\n"},
        {"SignedId", "-5 6\n"},
        {"DecimalId", "5.0 6\n"},
        {"LetterAfterDigits", "5x 6\n"},
        {"ColonAfterDigits", "5: 6\n"},
        {"HighByteAfterDigits", "5\xfa 6\n"},
        {"VerticalTab", "5\v6\n"},
        {"Blank", "\n"},
        {"NoLineBreakAtTheEnd", "5 6"},
        {"CrAtTheEnd", "5 6\r"},
        {"LoneCr", "5 6\r7 8\n"},
        {"LoneCrAfterBlanks", "5 6 \t\r7 8\n"},
        {"TwoLoneCrs", "5 6\r\r7 8\n"},
        {"CrCrlf", "5 6\r\r\n"},
        {"LoneCrThenField", "5 6\r7\n"},
        {"LfCr", "5 6\n\r7 8\n"},
        {"LoneCrAfterComma", "5,6\r7 8\n"},
        {"SpaceAtTheEnd", "5 6 "},
    };
    for (const auto& [name, line] : lines)
        for (const label_mode labels : {label_mode::automatic, label_mode::numeric, label_mode::names}) {
            SCOPED_TRACE(name + " under labels " + std::to_string(static_cast<int>(labels)));
            const bool last = line.back() != '\n';
            const std::string text = plain + line + (last ? "" : plain);
            expect_same_everywhere({name, text, input_format::edge_list, labels}, {1, 3}, {1, 2, 5, 9, 0}, true);
            // After a byte-order mark, which is dropped from the buffer the
            // text is read in: whatever bytes follow the text there.
            expect_same_everywhere({name, std::string(byte_order_mark) + text, input_format::edge_list, labels}, {1, 3},
                                   {2, 0}, false);
            // Under auto, where the native shape is followed too.
            if (labels == label_mode::automatic)
                expect_same_everywhere({name, "30 3\n" + text, input_format::automatic, labels}, {3}, {4, 0}, true);
        }
}

// The lines read at once under a delimiter ("ID,ID" and nothing else) and
// the lines next to them that are not: the same records, counts and errors
// as the serial reader gives, told or given, wherever the blocks are cut.
TEST(ParallelReaderTest, LinesAtTheEdgeOfTheUsualFormUnderADelimiter) {
    const std::vector<std::string> lines = {"5,6\n",  "5, 6\n",  " 5,6\n", "5,6 \n", "5 ,6\n",  "5,6,\n",
                                            "5,,6\n", "5,6\r\n", "05,6\n", "5,06\n", "5;6\n",   "5\t6\n",
                                            "5 6\n",  "\"5\",6\n", "5,x\n",  ",\n",    "5,6",     "5,6\r",
                                            ",,5\n",  " , 5,6\n"};
    for (const char d : {',', '\t', ';'})
        for (const std::string& raw : lines) {
            std::string line = raw;
            for (char& c : line) c = c == ',' ? d : c == d ? ',' : c;
            const std::string plain = std::string("1") + d + "2\n3" + d + "4\n";
            const std::string text = plain + line + (line.back() == '\n' ? "" : "\n") + plain;
            SCOPED_TRACE(text);
            for (const label_mode labels : {label_mode::automatic, label_mode::numeric, label_mode::names}) {
                expect_same_everywhere({"told", text, input_format::automatic, labels}, {1, 3}, {1, 4, 0}, true);
                fixture given{"given", text, input_format::edge_list, labels};
                parse_delimiter(std::string(1, d), given.delimiter);
                expect_same_everywhere(given, {3}, {2, 0}, false);
            }
        }
}

// A file of comma- or semicolon-separated lines is no native file, though
// its lines cut at blanks may have the native shape; a tab-separated one
// may be.
TEST(ParallelReaderTest, DelimitersAndTheNativeShape) {
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"CommasBelowCounts", "6 3\n0,1\n1,2\n2,0\n"},
        {"ReferenceLoadsWithCommas", "3 1\n0 1\n1,5\n2,5\n3,5\n"},
        {"SemicolonsBelowCounts", "6 3\n0;1\n1;2\n2;0\n"},
        {"TabsNative", "6\t3\n0\t1\n1\t2\n2\t0\n"},
        {"TabsBelowCountsWithBlanks", "6 3\n0\t1\n1\t2\n2\t0\n"},
        // A count line whose tabs make it no record (an empty first field,
        // or one field): native while the shape holds, else its problem.
        {"EmptyFieldsInTheCounts", "\t\t 0\t 0\n"},
        {"EmptyFieldsInTheCountsAboveEdges", "\t\t3\t 2\n0\t1\n1\t2\n"},
        {"EmptyFieldsAboveNoNativeLine", "\t\t3\t 2\n0\t1\n1\t2\t3\n"},
        {"OneTabFieldInTheCounts", "3 2\t\n0\t1\n1\t2\n"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        expect_same_everywhere({name, text}, {1, 3}, {2, 5, 0}, true);
    }
}

// Files that look native up to their last lines, whose list sizes the
// reader counts while reading and must drop when the shape fails: the
// same graph as the serial reader's, read as an edge list (or the native
// one, where the shape holds to the end).
TEST(ParallelReaderTest, NativeShapeThatFailsLate) {
    std::string fewer;  // 299 edge lines, loops and repeats among them
    for (int k = 0; k < 299; ++k) fewer += std::to_string(k % 40) + " " + std::to_string((k * 7) % 40) + "\n";
    const std::string edges = fewer + "39 0\n";
    const std::string header = "40 300\n";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Native", header + edges},
        {"NativeWithReferenceLoads", header + edges + "1.5\n2\n"},
        {"OneEdgeMore", header + edges + "3 4\n"},
        {"OneEdgeFewer", header + fewer},
        {"IdNotBelowN", header + fewer + "40 1\n"},
        {"ThreeFieldsAtTheEnd", header + fewer + "3 4 5\n"},
        {"EdgeAfterAReferenceLoad", header + fewer + "7\n3 4\n"},
        {"NameAtTheEnd", header + fewer + "3 x\n"},
        // Records of the edge-list rules that are no native edge lines
        // (one field when cut at blanks), with ids far from below n.
        {"CommaRecordAfterTheEdges", header + edges + "50,60\n"},
        {"CommaRecordOfLargeIds", header + edges + "2000000000,1\n"},
        {"CommaRecordWithAName", header + edges + "7,x\n"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        expect_same_everywhere({name, text}, {1, 3, 16}, {7, 64, 0}, true);
    }
}

// Weighted records, cut anywhere: the same weights (units and scale) and
// the same first problem as the serial reader finds.
TEST(ParallelReaderTest, WeightsAsTheSerialReaderReadsThem) {
    std::string many;
    for (int k = 0; k < 300; ++k)
        many += std::to_string(k % 37) + " " + std::to_string((k * 7) % 41) + " " +
                (k % 3 == 0 ? std::to_string(k) : k % 3 == 1 ? "0." + std::to_string(k) : std::to_string(k) + "e-" + std::to_string(k % 5)) + "\n";
    const std::string few = many.substr(0, many.find("\n", many.size() / 8) + 1);
    std::string bad = many;
    bad.replace(bad.find("\n", bad.size() / 2) + 1, 0, "5 6 -0.5\n");
    std::string packed;
    for (const uint32_t word : {0u, 1u, 7u, 1u, 0u, 4000000000u, 2u, 2u, 3u, 1u, 2u, 1u}) packed.append(reinterpret_cast<const char*>(&word), 4);
    // bin32w over several of the reader's chunks (2^17 records each):
    // repeated pairs, self-loops, zero weights; weights whose sums stay
    // within 32 bits and weights whose repeats pass them; ids too sparse to
    // be vertices themselves; an id too large in a later chunk.
    const auto bin32w_records = [](size_t records, uint32_t vertices, uint32_t largest_weight) {
        std::string bytes;
        uint64_t state = 12345;
        for (size_t r = 0; r < records; ++r) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const uint32_t u = static_cast<uint32_t>(state >> 40) % vertices;
            const uint32_t v = static_cast<uint32_t>(state >> 20) % vertices;
            const uint32_t w = largest_weight - static_cast<uint32_t>(state >> 50) % 1000;
            for (const uint32_t word : {u, v, w}) bytes.append(reinterpret_cast<const char*>(&word), 4);
        }
        return bytes;
    };
    const std::string across_chunks = bin32w_records((size_t{3} << 17) + 5, 3000, 999);
    const std::string wide_sums = bin32w_records((size_t{1} << 17) + 9, 400, 4000000000u);
    std::string sparse = bin32w_records(2000, 50, 999);
    for (const uint32_t word : {1u << 30, 3u, 5u}) sparse.append(reinterpret_cast<const char*>(&word), 4);
    std::string id_too_large = across_chunks;
    const uint32_t too_large = 1u << 31;
    id_too_large.replace(12 * ((size_t{2} << 17) + 77) + 4, 4, reinterpret_cast<const char*>(&too_large), 4);
    const std::vector<fixture> fixtures = {
        {"Decimals", many, input_format::automatic, label_mode::automatic, field_delimiter::automatic,
         header_mode::automatic, true},
        {"FirstProblem", bad, input_format::automatic, label_mode::automatic, field_delimiter::automatic,
         header_mode::automatic, true},
        {"Names", "a b 1\nb c 0.5\n\"c\" a 2\na a 1e-2\nc b 1\n", input_format::edge_list, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
        {"HeaderAndFourthColumn", "u,v,t,w\n1,2,9,0.5\n2,3,9,1\n3,1,x,1.25\n2,1,,1\n", input_format::automatic,
         label_mode::automatic, field_delimiter::automatic, header_mode::automatic, true, 3},
        {"MissingWeight", "1 2 1\n2 3\n", input_format::automatic, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
        {"FirstLineWeight", "1 2 nan\n2 3 1\n", input_format::automatic, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
        {"TotalTooLarge", "1 2 3e18\n2 3 0.5\n3 4 1.6e18\n", input_format::automatic, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
        {"MatrixMarket", "%%MatrixMarket matrix coordinate real general\n4 4 5\n1 2 0.5\n2 1 1\n3 3 2\n4 2 1e-3\n2 4 7\n",
         input_format::automatic, label_mode::automatic, field_delimiter::automatic, header_mode::automatic, true},
        {"MatrixMarketInteger", "%%MatrixMarket matrix coordinate integer general\n3 3 2\n1 2 2\n2 3 0.5\n",
         input_format::automatic, label_mode::automatic, field_delimiter::automatic, header_mode::automatic, true},
        {"Bin32w", packed, input_format::bin32w, label_mode::automatic, field_delimiter::automatic,
         header_mode::automatic, true},
        {"Bin32wAcrossChunks", across_chunks, input_format::bin32w, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
        {"Bin32wWideSums", wide_sums, input_format::bin32w, label_mode::automatic, field_delimiter::automatic,
         header_mode::automatic, true},
        {"Bin32wSparseIds", sparse, input_format::bin32w, label_mode::automatic, field_delimiter::automatic,
         header_mode::automatic, true},
        {"Bin32wIdTooLarge", id_too_large, input_format::bin32w, label_mode::automatic, field_delimiter::automatic,
         header_mode::automatic, true},
        {"FirstLineFirst", "1 2 x\n" + few + "2 3 -1\n", input_format::automatic, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
        {"FirstLineMayBeAHeader", "a b x\n" + few, input_format::automatic, label_mode::automatic,
         field_delimiter::automatic, header_mode::automatic, true},
    };
    // The reference's own reading of each: its scale, or the start of its message.
    const std::vector<std::string> outcomes = {
        "scale 10000", "line 157: weight '-0.5' is negative", "scale 100", "scale 100",
        "line 2: expected a weight in field 3, found 2 fields", "line 1: weight 'nan' is not a number (NaN)",
        "the weights add up to more than a graph may weigh: at most 2^62 - 1 = 4611686018427387903 units of 1/10 "
        "(461168601842738790.3)",
        "scale 1000", "line 4: value '0.5' is no integer", "scale 1", "scale 1", "scale 1", "scale 1",
        "record 262222 (byte 3146652): vertex id 2147483648 is above", "line 1: weight 'x' is not a decimal number",
        "scale 10000"};
    ASSERT_EQ(outcomes.size(), fixtures.size());
    for (size_t k = 0; k < fixtures.size(); ++k) {
        const fixture& f = fixtures[k];
        const reading expected = serial_reference::read(f.bytes, f.format, f.labels, f.delimiter, f.header, true,
                                                        f.weight_field);
        const std::string outcome = expected.error.empty() ? "scale " + std::to_string(expected.scale) : expected.error;
        EXPECT_EQ(outcome.substr(0, outcomes[k].size()), outcomes[k]) << f.name;
        expect_same_everywhere(f, {1, 3, 16}, {0, 1, 7, 64}, true);
    }
}

// The native format's weighted lines "u v w", cut anywhere: the same
// weights, line numbers and first problem as the serial reader's, wherever
// the m-th edge line falls in a block and whatever follows it there.
TEST(ParallelReaderTest, WeightedNativeAsTheSerialReaderReadsIt) {
    std::string edges;  // 300 edge lines on 41 vertices, blank lines and CRLF pairs among them
    for (int k = 0; k < 300; ++k) {
        edges += std::to_string(k % 37) + " " + std::to_string((k * 7) % 41) + " " +
                 (k % 3 == 0 ? std::to_string(k) : k % 3 == 1 ? "0." + std::to_string(k) : std::to_string(k) + "e-" + std::to_string(k % 5));
        edges += k % 11 == 0 ? "\r\n\n" : "\n";
    }
    const std::string many = "41 300\n" + edges + "1.5\n-2\n";
    std::string bad = many;
    bad.replace(bad.find("\n", bad.size() / 2) + 1, 0, "5 6 -0.5\n");
    const std::string coarse = "41 300 rest of the header\n" + edges + "0 1 0.000001\n3 4 x\n";  // references after
    std::string lone_cr = many;
    std::replace(lone_cr.begin(), lone_cr.end(), '\n', '\r');
    struct weighted_native {
        std::string name;
        std::string bytes;
        std::string outcome;  // the reference's scale, or the start of its message
    };
    const std::vector<weighted_native> cases = {
        {"ManyLines", many, "scale 10000"},
        {"BadWeightMidway", bad, "input line 173: weight '-0.5' is negative"},
        // A reference line that reads as an edge line with finer weights
        // (a reference value is a number and what follows it) is no edge.
        {"EdgeLikeReferences", coarse, "scale 10000"},
        {"EdgeLikeReferenceOnly", "3 2\n0 1 1\n1 2 2\n0 2 0.001\n", "scale 1"},
        {"LoneCr", lone_cr, "scale 10000"},
        {"HeaderAcrossLines", "3\n2 skipped\n0 1 1\n\n  1\t2   0.5\n7\n", "scale 10"},
        {"NoEdges", "2 0 skipped\n1.5\n", "scale 1"},
        {"SelfLoopsAndRepeats", "3 4\n0 0 2\n0 1 1\n1 0 0.25\n2 2 0\n", "scale 100"},
        {"IdOutsideTheRange", "3 2\n0 1 1\n\n1 3 1\n", "input line 4: an edge endpoint 3 is outside the vertex range [0, 3)"},
        {"NegativeId", "3 1\n-1 2 1\n", "input line 2: an edge endpoint -1 is outside the vertex range [0, 3)"},
        {"IdNoNumber", "3 1\n0 x 1\n", "input line 2: expected an edge endpoint (an integer), found 'x'"},
        {"TwoFields", "3 2\n0 1 1\n1 2\n", "input line 3: expected 'u v w', an edge and its weight"},
        {"LastLineBadWeight", "3 2\n0 1 1\n1 2 -1\n", "input line 3: weight '-1' is negative"},
        {"LastLineBadId", "3 2\n0 1 1\n\n1 9 1\n2\n", "input line 4: an edge endpoint 9 is outside the vertex range [0, 3)"},
        {"FourFields", "3 1\n0 1 1 1\n", "input line 2: expected 'u v w', an edge and its weight"},
        {"TooFewEdges", "3 3\n0 1 1\n1 2 1\n", "input line 4: input ended after 2 of 3 edges"},
        {"BadReference", "3 1\n0 1 1\nx y z\n", "stod: input line 3: reference line does not start with a number"},
        {"TooManyReferences", "2 1\n0 1 1\n1\n2\n3\n", "input line 5: more reference lines than the 2 vertices"},
        {"HeaderCut", "3", "input line 1: input ended where the edge count m was expected"},
        {"HeaderNoNumber", "3 x\n", "input line 1: expected the edge count m (an integer), found 'x'"},
    };
    for (const weighted_native& c : cases) {
        const fixture f{c.name, c.bytes, input_format::native, label_mode::automatic, field_delimiter::automatic,
                        header_mode::automatic, true};
        const reading expected = serial_reference::read(f.bytes, f.format, f.labels, f.delimiter, f.header, true);
        const std::string outcome = expected.error.empty() ? "scale " + std::to_string(expected.scale) : expected.error;
        EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << c.name;
        expect_same_everywhere(f, {1, 2, 3, 16}, {0, 1, 7, 64}, true);
    }
}

// Problems in several blocks: the first in the order of the file is named,
// whichever block is read first.
TEST(ParallelReaderTest, FirstProblemInTheFileWins) {
    std::string text;
    for (int k = 0; k < 2000; ++k) text += std::to_string(k) + " " + std::to_string(k + 1) + "\n";
    text += "5\n";                                   // line 2001: one field
    for (int k = 0; k < 2000; ++k) text += "1 2\n";
    text += "\"unclosed\n";                          // line 4002
    for (const int threads : {1, 16}) {
        const reading got =
            serial_reference::load(text, options_for(fixture{}, threads, 64, 1024), false);
        EXPECT_EQ(got.error, "line 2001: expected two vertex ids, found one field");
    }
}

// The streamed gzip reader on inputs larger than its buffers: members
// joined, cut anywhere, with zero padding or other bytes after them.
TEST(ParallelReaderTest, StreamedGzipOnLargeInputs) {
    std::string text;
    for (int64_t k = 0; k < 300000; ++k) text += std::to_string(k * 7919 % 100003) + " " + std::to_string(k % 5003) + "\n";
    const std::string packed = test_support::gzip_bytes(text);
    const size_t half = text.find('\n', text.size() / 3) + 1;
    const std::string members = test_support::gzip_bytes(text.substr(0, half)) +
                                test_support::gzip_bytes(text.substr(half)) + test_support::gzip_bytes("");
    const std::vector<fixture> inputs = {
        {"OneMember", packed},
        {"ThreeMembers", members},
        {"ZeroPadding", packed + std::string(3000, '\0')},
        {"TruncatedEarly", packed.substr(0, packed.size() / 5)},
        {"TruncatedInTheTrailer", packed.substr(0, packed.size() - 3)},
        {"TrailingGarbage", packed + "garbage"},
        {"GarbageAfterPadding", packed + std::string(2000000, '\0') + "x"},
    };
    const reading whole = serial_reference::read(text, input_format::automatic, label_mode::automatic);
    for (const fixture& f : inputs) {
        SCOPED_TRACE(f.name);
        const reading expected = serial_reference::read(f.bytes, f.format, f.labels, f.delimiter, f.header);
        if (f.name == "OneMember" || f.name == "ThreeMembers" || f.name == "ZeroPadding") {
            EXPECT_EQ(expected.error, "");
            EXPECT_EQ(expected.m, whole.m);
        } else {
            EXPECT_NE(expected.error, "");
        }
        for (const bool pipe : {false, true}) {
            const reading got = serial_reference::load(f.bytes, options_for(f, 16, 4096, 65536), pipe);
            EXPECT_EQ(difference(expected, got), "") << (pipe ? "through a pipe" : "from a file");
        }
    }
}

std::string shared_data() { return DSG_SHARED_DATA_DIR; }

// Every graph of the shared folder, the converted ones and their raw
// sources (SNAP text, CSV, GML to be refused, all compressed).
TEST(ParallelReaderTest, EverySharedGraphAsTheSerialReaderReadsIt) {
    namespace fs = std::filesystem;
    if (!fs::exists(shared_data() + "/GROUND_TRUTH.md"))
        GTEST_SKIP() << "no shared data folder at " << shared_data();
    std::vector<std::string> paths;
    for (const std::string& folder : {shared_data(), shared_data() + "/raw"}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string path = entry.path().string();
            if (entry.is_regular_file() && (entry.path().extension() == ".txt" || entry.path().extension() == ".gz"))
                paths.push_back(path);
        }
    }
    std::sort(paths.begin(), paths.end());
    ASSERT_GT(paths.size(), 20u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        fixture f{path, test_support::read_file(path)};
        const reading expected = serial_reference::read(f.bytes, f.format, f.labels, f.delimiter, f.header);
        for (const int threads : {1, 2, 16})
            for (const size_t block : {size_t{0}, size_t{65536}}) {
                const reading got = serial_reference::load(f.bytes, options_for(f, threads, block, 4 * block), false);
                EXPECT_EQ(difference(expected, got), "") << threads << " threads, blocks of " << block;
            }
        const reading piped = serial_reference::load(f.bytes, options_for(f, 3, 0, 0), true);
        EXPECT_EQ(difference(expected, piped), "") << "through a pipe";
    }
}

std::string run_graph_gen(const std::vector<std::string>& arguments) {
    const test_support::process_result result = test_support::run_process(DSG_GRAPH_GEN_PATH, arguments);
    EXPECT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    return result.out;
}

// The edges in original ids.
std::vector<std::pair<std::string, std::string>> edges_of(const reading& r) {
    std::vector<std::pair<std::string, std::string>> edges;
    for (size_t u = 0; u < r.lists.size(); ++u)
        for (const int32_t v : r.lists[u])
            if (static_cast<size_t>(v) > u) edges.emplace_back(r.vertices[u], r.vertices[static_cast<size_t>(v)]);
    std::sort(edges.begin(), edges.end());
    return edges;
}

// graph_gen --binary writes the edges of its text as bin32: the same simple
// graph, read from a file or a pipe, in parallel or not.
TEST(ParallelReaderTest, Bin32RoundTripThroughGraphGen) {
    for (const std::vector<std::string>& generator :
         {std::vector<std::string>{"rmat", "12", "8", "5"}, std::vector<std::string>{"uniform", "3000", "20000", "2"}}) {
        std::vector<std::string> binary = {"--binary"};
        binary.insert(binary.end(), generator.begin(), generator.end());
        const std::string text = run_graph_gen(generator);
        const std::string bytes = run_graph_gen(binary);
        fixture f{"bin32", bytes, input_format::bin32};
        const reading from_text = serial_reference::read(text, input_format::automatic, label_mode::automatic);
        const reading expected = serial_reference::read(bytes, input_format::bin32, label_mode::automatic);
        ASSERT_EQ(expected.error, "");
        EXPECT_EQ(expected.records, from_text.records);
        EXPECT_EQ(expected.m, from_text.m);
        EXPECT_EQ(edges_of(expected), edges_of(from_text));
        for (const int threads : {1, 16})
            for (const bool pipe : {false, true}) {
                const reading got = serial_reference::load(bytes, options_for(f, threads, 0, 0), pipe);
                EXPECT_EQ(difference(expected, got), "") << threads << " threads" << (pipe ? ", pipe" : "");
            }
    }
}

// Under an address-space limit, a graph that cannot fit is refused in one
// line naming the size needed and the size left, before the allocation.
TEST(MemoryCheckTest, GraphBeyondTheAddressSpaceLimitIsOneLine) {
#ifdef DSG_SANITIZED
    GTEST_SKIP() << "sanitizers reserve terabytes of address space";
#else
    // A native header that declares 2^31 - 1 vertices, through a pipe: the
    // vertex memory is checked at the header, before the size of the input
    // is known (a file's size would refuse the count as more than the file
    // can describe).
    struct limited_case {
        std::string input;
        std::vector<std::string> options;
        std::string start;
    };
    const std::vector<limited_case> cases = {
        {"2147483647 1\n0 1\n", {"--format", "native", "-"},
         "densest: standard input: out of memory: 2147483647 vertices need 32768 MiB, more than the "},
    };
    for (const limited_case& c : cases) {
        std::vector<std::string> arguments = {"-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"", DSG_DENSEST_PATH,
                                              "--quiet"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        test_support::process_options options;
        options.input = c.input;
        const auto result = test_support::run_process("/bin/sh", arguments, options);
        ASSERT_TRUE(result.exited) << test_support::describe(result);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(c.start, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_NE(result.err.find(" MiB available\n"), std::string::npos) << result.err;
    }
#endif
}

}  // namespace
