// densest with little memory: under an address-space limit (ulimit -v) a
// run either succeeds or ends with one line and exit status 1, whichever
// allocation fails and on whichever thread; never an abort.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "densest_support.h"
#include "sanitized_build.h"
#include "table_rows.h"

namespace {

using densest_test::number_of;
using densest_test::parse_summary;
using densest_test::read_lines;
using densest_test::scratch_folder;
using test_support::describe;
using test_support::process_result;

#ifdef DSG_SANITIZED
constexpr bool address_space_can_be_limited = false;  // sanitizers reserve terabytes of it
#else
constexpr bool address_space_can_be_limited = true;
#endif

// densest with `arguments` under an address-space limit of `kib` KiB.
process_result run_limited(uint64_t kib, const std::vector<std::string>& arguments) {
    std::vector<std::string> shell = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                                      DSG_DENSEST_PATH};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    test_support::process_options options;
    options.hang_guard_seconds = 120;
    return test_support::run_process("/bin/sh", shell, options);
}

// A run that ran out of memory somewhere: exit status 1 and one line
// "densest: ..." on standard error, nothing on standard output.
void expect_success_or_one_line(const process_result& result) {
    ASSERT_TRUE(result.exited) << describe(result);
    if (result.exit_status == 0) return;
    EXPECT_EQ(result.exit_status, 1) << describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("densest: ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

// A 27 MB edge list of 2^18 vertices, read and solved under limits from
// where the program barely starts to where it just fits, on 1 and 2
// threads and on as many as the run chooses: the allocation that fails
// moves through the readers, the graph builder, the peeling and the cut, on
// the calling thread or another, and the threads' own stacks must find room.
TEST(MemoryPressureTest, EveryLimitEndsInOneLineOrSucceeds) {
    if (!address_space_can_be_limited)
        GTEST_SKIP() << "sanitizers reserve terabytes of address space: no address-space limit is possible";
    scratch_folder folder;
    const std::string graph = folder.path("rmat.txt");
    test_support::process_options generate;
    generate.output_path = graph;
    const process_result made = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "18", "8", "1"}, generate);
    ASSERT_TRUE(made.exited && made.exit_status == 0) << describe(made);
    // 0: as many threads as the run chooses. More threads asked than a
    // tight address space should take (the OpenMP runtime ends a smaller
    // team's spare threads and starts them again for a larger one, once the
    // reader's buffers may have taken their room), at finer steps where
    // their stacks are a good part of the space.
    struct sweep {
        int threads;
        uint64_t from_mib, to_mib, step_mib;
    };
    for (const sweep s : {sweep{0, 40, 240, 8}, sweep{1, 40, 240, 8}, sweep{2, 40, 240, 8}, sweep{6, 80, 160, 2}}) {
        for (uint64_t mib = s.from_mib; mib <= s.to_mib; mib += s.step_mib) {
            SCOPED_TRACE(std::to_string(s.threads) + " threads, ulimit -v " + std::to_string(mib) + " MiB");
            std::vector<std::string> arguments = {"--quiet", graph};
            if (s.threads > 0) arguments.insert(arguments.begin(), {"--threads", std::to_string(s.threads)});
            expect_success_or_one_line(run_limited(mib * 1024, arguments));
        }
    }
}

// A file of a few bytes that names a large vertex id, or declares many
// vertices, is read within 256 MiB of address space (a vertex per id up
// to the largest would take gigabytes): bin32 numbers the ids that occur
// once they are sparse, and the output still shows the file's ids; a native
// vertex count beyond what the file can describe is refused before
// anything that size is allocated.
struct tiny_file_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    int64_t n;                       // 0: refused
    std::vector<std::string> set;    // the vertices written by --output
    std::string message;             // part of the refusal
};

std::ostream& operator<<(std::ostream& out, const tiny_file_case& c) { return out << c.name; }

std::string bin32_record(uint32_t u, uint32_t v) {
    std::string bytes;
    for (const uint32_t id : {u, v})
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((id >> (8 * b)) & 0xff);
    return bytes;
}

const tiny_file_case tiny_file_cases[] = {
    {"Bin32LargestId", bin32_record(0, 2147483646), {"--format", "bin32"}, 2, {"0", "2147483646"}, ""},
    {"Bin32IdTwoToThe28", bin32_record(0, 268435456), {"--format", "bin32"}, 2, {"0", "268435456"}, ""},
    {"Bin32SparseIdsWithARepeat", bin32_record(7, 5000000) + bin32_record(5000000, 7) + bin32_record(3, 3),
     {"--format", "bin32"}, 3, {"7", "5000000"}, ""},
    // Dense ids: vertex u is id u, the ids in no record included.
    {"Bin32DenseIds", bin32_record(0, 1) + bin32_record(3, 1), {"--format", "bin32"}, 4, {"0", "1", "3"}, ""},
    {"NativeCountTwoToThe28", "268435456 1\n0 1\n", {"--format", "native"}, 0, {},
     "input line 1: the vertex count n 268435456 is more than 16 bytes of input can describe"},
    {"DetectedNativeCountTwoToThe28", "268435456 1\n0 1\n", {}, 0, {},
     "input line 1: the vertex count n 268435456 is more than 16 bytes of input can describe"},
    // Up to 2^20 vertices may be declared whatever the size.
    {"NativeCountTwoToThe20", "1048576 1\n0 1\n", {"--format", "native"}, 1048576, {"0", "1"}, ""},
};

class TinyFileTest : public testing::TestWithParam<tiny_file_case> {};

TEST_P(TinyFileTest, ReadWithinItsSize) {
    const tiny_file_case& c = GetParam();
    const uint64_t kib = address_space_can_be_limited ? 262144 : 0;
    scratch_folder folder;
    densest_test::write_file(folder.path("graph"), c.bytes);
    std::vector<std::string> arguments = {"--json", "--quiet", "--output", folder.path("set.txt")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(folder.path("graph"));
    const process_result result =
        kib != 0 ? run_limited(kib, arguments) : test_support::run_process(DSG_DENSEST_PATH, arguments);
    ASSERT_TRUE(result.exited) << describe(result);
    if (c.n == 0) {
        EXPECT_EQ(result.exit_status, 1) << describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        return;
    }
    ASSERT_EQ(result.exit_status, 0) << describe(result);
    const auto summary = parse_summary(result.out);
    ASSERT_FALSE(summary.empty()) << result.out;
    EXPECT_EQ(number_of(summary, "n"), static_cast<double>(c.n));
    EXPECT_EQ(read_lines(folder.path("set.txt")), c.set);
}

INSTANTIATE_TEST_SUITE_P(Cases, TinyFileTest, testing::ValuesIn(tiny_file_cases), test_support::row_name());

}  // namespace
