// densest with little memory: under an address-space limit (ulimit -v) a
// run either succeeds or ends with one line and exit status 1, whichever
// allocation fails and on whichever thread; never an abort.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "densest_support.h"
#include "sanitized_build.h"

namespace {

using densest_test::scratch_folder;
using test_support::describe;
using test_support::process_result;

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
// where the program barely starts to where it just fits, on 1 to 3
// threads and on as many as the run chooses: the allocation that fails
// moves through the readers, the graph builder, the peeling and the cut, on
// the calling thread or another, and the threads' own stacks must find room.
TEST(MemoryPressureTest, EveryLimitEndsInOneLineOrSucceeds) {
#ifdef DSG_SANITIZED
    GTEST_SKIP() << "sanitizers reserve terabytes of address space: no address-space limit is possible";
#else
    scratch_folder folder;
    const std::string graph = folder.path("rmat.txt");
    test_support::process_options generate;
    generate.output_path = graph;
    const process_result made = test_support::run_process(DSG_GRAPH_GEN_PATH, {"rmat", "18", "8", "1"}, generate);
    ASSERT_TRUE(made.exited && made.exit_status == 0) << describe(made);
    // 0: as many threads as the run chooses.
    for (const int threads : {0, 1, 2, 3}) {
        for (uint64_t mib = 40; mib <= 240; mib += 8) {
            SCOPED_TRACE(std::to_string(threads) + " threads, ulimit -v " + std::to_string(mib) + " MiB");
            std::vector<std::string> arguments = {"--quiet", graph};
            if (threads > 0) arguments.insert(arguments.begin(), {"--threads", std::to_string(threads)});
            expect_success_or_one_line(run_limited(mib * 1024, arguments));
        }
    }
#endif
}

}  // namespace
