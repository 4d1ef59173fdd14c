// The parallel program's projection step groups its operations its own way
// (the difference of the two z first; the c1 term plus x first), so its
// rounding differs from the serial program's. These tests show that each
// program computes with its own grouping: end to end on an input where the
// two groupings print different values, and directly on the parallel
// iteration core, bit for bit.
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fista_steps.h"
#include "graph_text.h"
#include "parallel_core.h"
#include "programs.h"
#include "report.h"
#include "straightforward.h"
#include "table_rows.h"

namespace {

using test_support::mask_times;
using test_support::process_result;
using test_support::start_up_lines;

constexpr int search_iterations = 4;

std::string straightforward_output(const std::string& text, long long iterations, bool parallel_grouping) {
    std::istringstream in(text);
    const straightforward::input input = straightforward::read_input(in);
    std::ostringstream out;
    straightforward::run_fista(input, iterations, 1, parallel_grouping, out);
    return start_up_lines + out.str();
}

test_support::random_graph_shape search_shape() {
    test_support::random_graph_shape shape;
    shape.max_vertices = 40;
    shape.max_edges = 160;
    return shape;
}

// The first random input (in seed order) on which the two groupings print
// something different within a few iterations. The values drift apart by
// an ulp or so; it takes a near-tie in a peeling or sorting order to turn
// that into a different printed density, so the search goes through some
// hundreds of seeds. Empty when none is found.
const std::string& input_where_groupings_differ() {
    static const std::string found = [] {
        for (uint64_t seed = 0; seed < 20000; ++seed) {
            const std::string text = test_support::random_graph_text(seed, search_shape());
            if (straightforward_output(text, search_iterations, false) !=
                straightforward_output(text, search_iterations, true))
                return text;
        }
        return std::string();
    }();
    return found;
}

TEST(Grouping, EachProgramPrintsItsOwnGroupingsValues) {
    const std::string& input = input_where_groupings_differ();
    ASSERT_FALSE(input.empty()) << "no input found where the two groupings print differently";
    SCOPED_TRACE("input:\n" + input);
    const std::vector<std::string> arguments = {std::to_string(search_iterations)};

    const process_result serial = test_support::run(test_support::fista_solver, arguments, input);
    ASSERT_TRUE(serial.exited && serial.exit_status == 0) << describe(serial);
    EXPECT_EQ(mask_times(serial.out), straightforward_output(input, search_iterations, false));

    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("OMP_NUM_THREADS=") + threads);
        const process_result parallel = test_support::run(test_support::fista_parallel_solver, arguments, input,
                                                          {std::string("OMP_NUM_THREADS=") + threads});
        ASSERT_TRUE(parallel.exited && parallel.exit_status == 0) << describe(parallel);
        EXPECT_EQ(mask_times(parallel.out), straightforward_output(input, search_iterations, true));
    }
}

// ---------------------------------------------------------------------------
// The parallel iteration core itself against the straightforward iteration
// with the parallel groupings: x, x_prev, y, z and the loads, bit for bit,
// for several thread counts.

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The set-up prints its learning-rate line; a test has no use for it.
fista_state quiet_setup(const adjacency_list& graph) {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    set_report_descriptor(null_fd);
    fista_state state = fista_setup(graph, parallel_initial_loads);
    set_report_descriptor(1);
    ::close(null_fd);
    return state;
}

void expect_core_matches_straightforward(const std::string& text, int threads, int iterations) {
    std::istringstream in(text);
    const straightforward::input input = straightforward::read_input(in);
    const adjacency_list graph = straightforward::to_adjacency_list(input.lists);
    omp_set_num_threads(threads);
    fista_state state = quiet_setup(graph);
    straightforward::fista_vectors expected = straightforward::fista_start(input.lists, input.n, input.m);
    ASSERT_TRUE(same_bits(state.step, expected.step));
    for (size_t u = 0; u < expected.loads.size(); ++u)
        ASSERT_TRUE(same_bits(state.loads[u], expected.loads[u])) << "starting load of vertex " << u;

    for (int i = 1; i <= iterations; ++i) {
        const fista_momentum momentum = parallel_iteration_core(graph, state);
        state.t = momentum.t_next;
        straightforward::fista_iteration(input.lists, expected, true);
        ASSERT_TRUE(same_bits(state.t, expected.t)) << "iteration " << i;
        for (size_t u = 0; u < expected.loads.size(); ++u)
            ASSERT_TRUE(same_bits(state.loads[u], expected.loads[u])) << "iteration " << i << ", load of " << u;
        for (size_t a = 0; a < expected.x.size(); ++a) {
            const arc_record& r = state.arcs[a];
            ASSERT_TRUE(same_bits(r.x, expected.x[a])) << "iteration " << i << ", x of arc " << a;
            ASSERT_TRUE(same_bits(r.x_prev, expected.x_prev[a])) << "iteration " << i << ", x_prev of arc " << a;
            ASSERT_TRUE(same_bits(r.y, expected.y[a])) << "iteration " << i << ", y of arc " << a;
            ASSERT_TRUE(same_bits(r.z, expected.z[a])) << "iteration " << i << ", z of arc " << a;
        }
    }
}

// The serial groupings give different bits on this input, so a core that
// used them would fail the comparison below.
bool groupings_differ_in_bits(const std::string& text, int iterations) {
    std::istringstream in(text);
    const straightforward::input input = straightforward::read_input(in);
    straightforward::fista_vectors serial = straightforward::fista_start(input.lists, input.n, input.m);
    straightforward::fista_vectors parallel = serial;
    for (int i = 0; i < iterations; ++i) {
        straightforward::fista_iteration(input.lists, serial, false);
        straightforward::fista_iteration(input.lists, parallel, true);
    }
    for (size_t a = 0; a < serial.y.size(); ++a)
        if (!same_bits(serial.x[a], parallel.x[a]) || !same_bits(serial.y[a], parallel.y[a])) return true;
    return false;
}

struct core_case {
    const char* name;
    std::string input;
};

std::ostream& operator<<(std::ostream& out, const core_case& c) { return out << c.name; }

std::vector<core_case> core_cases() {
    test_support::random_graph_shape larger;
    larger.max_vertices = 500;
    larger.max_edges = 3000;
    return {
        {"SingleEdge", "2 1\n0 1\n"},
        {"SelfLoopsAndParallelEdges", "4 6\n0 0\n0 1\n1 0\n1 2\n2 2\n2 3\n"},
        {"NoEdges", "4 0\n"},
        {"RandomSmall", test_support::random_graph_text(3, test_support::random_graph_shape{})},
        {"RandomLarger", test_support::random_graph_text(11, larger)},
    };
}

// The tests set the thread count of the regions; each puts it back.
class ThreadCountRestored {
  public:
    ThreadCountRestored() : saved_(omp_get_max_threads()) {}
    ~ThreadCountRestored() { omp_set_num_threads(saved_); }
    ThreadCountRestored(const ThreadCountRestored&) = delete;
    ThreadCountRestored& operator=(const ThreadCountRestored&) = delete;

  private:
    int saved_;
};

class ParallelCore : public testing::TestWithParam<core_case> {
  private:
    ThreadCountRestored restore_;
};

TEST_P(ParallelCore, MatchesStraightforwardParallelGroupingBitForBit) {
    for (int threads : {1, 2, 3, 7}) {
        SCOPED_TRACE("threads: " + std::to_string(threads));
        expect_core_matches_straightforward(GetParam().input, threads, 12);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ParallelCore, testing::ValuesIn(core_cases()),
                         test_support::row_name());

TEST(ParallelCoreOnDifferingInput, MatchesStraightforwardParallelGroupingBitForBit) {
    const std::string& input = input_where_groupings_differ();
    ASSERT_FALSE(input.empty()) << "no input found where the two groupings print differently";
    ASSERT_TRUE(groupings_differ_in_bits(input, search_iterations));
    const ThreadCountRestored restore;
    for (int threads : {1, 4}) {
        SCOPED_TRACE("threads: " + std::to_string(threads));
        expect_core_matches_straightforward(input, threads, search_iterations);
    }
}

}  // namespace
