// Every weight 1 is the unweighted question: on each real graph of the
// shared data folder (DSG_SHARED_DATA_DIR), a copy with a weight column of
// 1s read with --weighted gives the unweighted run's fraction, `optimal`
// and set. Skips when the folder is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "densest_support.h"
#include "known_graphs.h"
#include "table_rows.h"

namespace {

using densest_test::parse_summary;
using densest_test::read_lines;
using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;

const std::string data_dir = DSG_SHARED_DATA_DIR;

// The file with " 1" after each edge line: every line but the count header
// (the first) and blank or comment lines.
std::string with_unit_weights(const std::string& path) {
    std::string text;
    bool first = true;
    for (const std::string& line : read_lines(path)) {
        const bool edge = !first && !line.empty() && line[0] != '#' && line[0] != '%';
        text += edge ? line + " 1\n" : line + "\n";
        first = false;
    }
    return text;
}

class UnitWeightsTest : public testing::TestWithParam<std::string> {};

TEST_P(UnitWeightsTest, GiveTheUnweightedAnswer) {
    if (GetParam() == test_support::no_known_graphs)
        GTEST_SKIP() << "no graphs in " << data_dir << " (ground_truth.tsv not found)";
    const std::string path = data_dir + "/" + GetParam() + ".txt";
    scratch_folder folder;
    write_file(folder.path("weighted.txt"), with_unit_weights(path));

    const test_support::process_result plain = run_densest({"--json", "--quiet", path});
    const test_support::process_result weighted =
        run_densest({"--json", "--quiet", "--weighted", folder.path("weighted.txt")});
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    ASSERT_EQ(weighted.exit_status, 0) << weighted.err;
    const auto expected = parse_summary(plain.out);
    const auto found = parse_summary(weighted.out);
    ASSERT_EQ(found.at("weighted"), "true");
    for (const char* key : {"density_num", "density_den", "optimal", "vertices"})
        EXPECT_EQ(found.at(key), expected.at(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(DataFolder, UnitWeightsTest, testing::ValuesIn(test_support::known_graph_names(data_dir)),
                         test_support::string_name());

}  // namespace
