// fista_parallel_solver prints the same values whatever the number of
// threads: each load is summed by one thread in list order, and every other
// value is computed per arc. Only the millisecond figures may differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_text.h"
#include "programs.h"
#include "table_rows.h"

namespace {

using test_support::fista_parallel_solver;
using test_support::mask_times;
using test_support::process_result;

struct thread_case {
    const char* name;
    std::string input;
    std::vector<std::string> arguments;
};

std::ostream& operator<<(std::ostream& out, const thread_case& c) { return out << c.name; }

std::string random_text(uint64_t seed, int max_vertices, int max_edges, test_support::reference_lines reference) {
    test_support::random_graph_shape shape;
    shape.max_vertices = max_vertices;
    shape.max_edges = max_edges;
    shape.reference = reference;
    return test_support::random_graph_text(seed, shape);
}

std::vector<thread_case> thread_cases() {
    using test_support::reference_lines;
    return {
        // 3 vertices, fewer than most thread counts below:
        //   0 - 1 - 2 with a self-loop at 1 and the edge 0 1 twice.
        {"FewerVerticesThanThreads", "3 5\n0 1\n1 1\n1 2\n1 0\n2 2\n0.5\n1.5\n", {"6"}},
        {"NoEdges", "5 0\n1\n", {"3"}},
        {"SingleEdge", "2 1\n0 1\n0.5\n0.5\n", {"5"}},
        {"SmallMultigraph", random_text(7, 12, 40, reference_lines::some), {"8", "2"}},
        {"SmallMultigraphWithReference", random_text(8, 20, 60, reference_lines::all), {"8"}},
        // Blocks of many vertices and arcs per thread.
        {"LargerMultigraph", random_text(9, 3000, 12000, reference_lines::none), {"6", "3"}},
    };
}

class ThreadCount : public testing::TestWithParam<thread_case> {};

TEST_P(ThreadCount, SameOutputForEveryThreadCount) {
    const thread_case& c = GetParam();
    std::string one_thread;
    for (const char* threads : {"1", "2", "3", "16"}) {
        SCOPED_TRACE(std::string("OMP_NUM_THREADS=") + threads);
        const process_result result = test_support::run(fista_parallel_solver, c.arguments, c.input,
                                                        {std::string("OMP_NUM_THREADS=") + threads});
        ASSERT_TRUE(result.exited && result.exit_status == 0) << describe(result);
        EXPECT_EQ(result.err, "");
        const std::string masked = mask_times(result.out);
        if (one_thread.empty()) {
            one_thread = masked;
        } else {
            EXPECT_EQ(masked, one_thread);
        }
    }
    EXPECT_NE(one_thread.find("\nIteration=1\n"), std::string::npos) << one_thread;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ThreadCount, testing::ValuesIn(thread_cases()),
                         test_support::row_name());

// A thread count the runtime cannot start (each thread reserves its stack
// in the capped address space, and tens of thousands overflow the starting
// thread's stack) ends with one line and exit status 1 before anything is
// printed, instead of a crash or the runtime's own message.
TEST(ThreadCountLimit, UnstartableCountIsOneLineAndExitOne) {
    const process_result result =
        test_support::run(fista_parallel_solver, {"3"}, "2 1\n0 1\n", {"OMP_NUM_THREADS=65536"});
    ASSERT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("fista_parallel_solver: OMP_NUM_THREADS asks for 65536 threads, but at most ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

}  // namespace
