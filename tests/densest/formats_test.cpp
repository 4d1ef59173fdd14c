// The formats densest reads, how it tells them apart, and what the
// conversion to a simple graph counts and keeps; input it refuses. The
// fixtures (format_fixtures.h) are mostly one graph, a K4 with a tail, in
// other dresses.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "densest_support.h"
#include "format_fixtures.h"
#include "sanitized_build.h"
#include "table_rows.h"

namespace {

using densest_test::format_case;
using densest_test::header_case;
using densest_test::number_of;
using densest_test::packing;
using densest_test::refused_case;
using densest_test::parse_summary;
using densest_test::read_lines;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;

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
    for (const char* option : {"--json", "--quiet", "--iterations", "50", "--edges"}) arguments.push_back(option);
    arguments.push_back(folder.path("edges.txt"));
    arguments.push_back("--output");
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
    EXPECT_EQ(number_of(summary, "records_with_extra_fields"), c.extra_field_records);
    EXPECT_EQ(summary.at("header_line_skipped"), c.header_line_skipped ? "true" : "false");
    EXPECT_EQ(summary.at("vertex_names"), c.vertex_names ? "true" : "false");
    if (c.delimiter != nullptr) {
        EXPECT_EQ(summary.at("delimiter"), c.delimiter);
    }
    if (c.first_line != nullptr) {
        EXPECT_EQ(summary.at("first_line"), c.first_line);
    }
    EXPECT_EQ(read_lines(folder.path("set.txt")), c.densest_set);
    // The JSON holds the same set: names as strings, ids as numbers.
    std::vector<std::string> listed;
    for (const nlohmann::json& vertex : nlohmann::json::parse(summary.at("vertices"))) {
        EXPECT_EQ(vertex.is_string(), c.vertex_names);
        listed.push_back(vertex.is_string() ? vertex.get<std::string>() : vertex.dump());
    }
    EXPECT_EQ(listed, c.densest_set);
    // The edges file: the set's edges, read back by densest itself as the
    // graph they make: as many as the set has, on the set's vertices only,
    // none repeated or a loop.
    const std::vector<std::string> edge_lines = read_lines(folder.path("edges.txt"));
    EXPECT_EQ(static_cast<double>(edge_lines.size()), number_of(summary, "set_edges"));
    std::vector<std::string> reread_arguments = {"--json",      "--quiet", "--format", "edgelist",
                                                 "--delimiter", "tab",     "--header", "no"};
    if (c.vertex_names) {
        reread_arguments.push_back("--labels");
        reread_arguments.push_back("string");
    }
    reread_arguments.push_back(folder.path("edges.txt"));
    const auto reread = run_densest(reread_arguments);
    ASSERT_TRUE(reread.exited && reread.exit_status == 0) << test_support::describe(reread);
    const auto edges = parse_summary(reread.out);
    ASSERT_FALSE(edges.empty()) << reread.out;
    EXPECT_EQ(number_of(edges, "m"), number_of(summary, "set_edges"));
    EXPECT_EQ(number_of(edges, "records"), number_of(summary, "set_edges"));
    EXPECT_EQ(number_of(edges, "n"), static_cast<double>(c.densest_set.size()));
    std::vector<std::string> ends;
    for (const nlohmann::json& vertex : nlohmann::json::parse(edges.at("vertices")))
        ends.push_back(vertex.is_string() ? vertex.get<std::string>() : vertex.dump());
    EXPECT_EQ(ends, c.densest_set);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, testing::ValuesIn(densest_test::format_cases()),
                         test_support::row_name());

class CountHeaderTest : public testing::TestWithParam<header_case> {};

TEST_P(CountHeaderTest, SkippedOnlyWhenConsistentWithTheFile) {
    const header_case& c = GetParam();
    std::vector<std::string> arguments = c.options;
    for (const char* option : {"--json", "--quiet", "--iterations", "0"}) arguments.push_back(option);
    const auto result = run_densest(arguments, c.text);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << test_support::describe(result);
    const auto summary = parse_summary(result.out);
    ASSERT_FALSE(summary.empty()) << result.out;
    EXPECT_EQ(summary.at("format"), "edge list");
    EXPECT_EQ(summary.at("count_header_skipped"), c.skipped ? "true" : "false");
    EXPECT_EQ(number_of(summary, "records"), c.records);
    EXPECT_EQ(number_of(summary, "n"), c.n);
    EXPECT_EQ(number_of(summary, "m"), c.m);
}

INSTANTIATE_TEST_SUITE_P(Formats, CountHeaderTest, testing::ValuesIn(densest_test::header_cases()),
                         test_support::row_name());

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

INSTANTIATE_TEST_SUITE_P(Formats, RefusedInputTest, testing::ValuesIn(densest_test::refused_cases()),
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
#ifdef DSG_SANITIZED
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
