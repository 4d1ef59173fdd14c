// The programs against the straightforward version of the whole system on
// random small multigraphs (self-loops, parallel edges, isolated vertices,
// with and without reference loads): the output, times masked, must be the
// same text, so every printed value must be the same double.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph_text.h"
#include "programs.h"
#include "straightforward.h"

namespace {

using test_support::mask_times;
using test_support::process_result;
using test_support::program;
using test_support::start_up_lines;

// Parses the same text the program gets on standard input and prepends the start-up lines, which
// the solver's own output lacks. The result is compared with masked output as it stands, so its
// time figures must already be in masked form.
std::string straightforward_fista(const std::string& text, long long iterations, int density_period,
                                  bool parallel_grouping) {
    std::istringstream in(text);
    const straightforward::input input = straightforward::read_input(in);
    std::ostringstream out;
    straightforward::run_fista(input, iterations, density_period, parallel_grouping, out);
    return start_up_lines + out.str();
}

std::string straightforward_frankwolfe(const std::string& text, long long iterations) {
    std::istringstream in(text);
    const straightforward::input input = straightforward::read_input(in);
    std::ostringstream out;
    straightforward::run_frankwolfe(input, iterations, out);
    return start_up_lines + out.str();
}

// Both checks are non-fatal, so a failed run still returns its output and the caller's text
// comparison is reported too.
std::string masked_output(const program& p, const std::vector<std::string>& arguments, const std::string& input,
                          const std::vector<std::string>& environment = {}) {
    const process_result result = test_support::run(p, arguments, input, environment);
    EXPECT_TRUE(result.exited && result.exit_status == 0) << p.name << ": " << describe(result);
    EXPECT_EQ(result.err, "") << p.name;
    return mask_times(result.out);
}

struct run_settings {
    test_support::random_graph_shape shape;
    int iterations;
    int density_period;
    int threads;
};

// The inputs and settings of one seed, all derived from it.
run_settings settings_for(int seed) {
    static const int iteration_counts[] = {1, 2, 3, 6, 11};
    // Zero is left out because the programs reject it. A negative period acts as its magnitude,
    // and 100 exceeds the largest iteration count, so no peeling follows the set-up.
    static const int density_periods[] = {1, 2, 3, -2, 100};
    run_settings s;
    s.shape.reference = static_cast<test_support::reference_lines>(seed % 3);
    if (seed >= 60) {  // a few larger graphs, where peeling orders have more ties to break
        s.shape.max_vertices = 300;
        s.shape.max_edges = 1500;
    }
    // The two indices vary independently, so any 25 consecutive seeds cover every pairing of
    // iteration count and period. Seed 37 gives index 2 for both (37 % 5 and 7 % 5): 3 iterations
    // with period 3.
    s.iterations = iteration_counts[seed % 5];
    s.density_period = density_periods[(seed / 5) % 5];
    // Gives 2 to 5 threads, so the parallel program never runs with just one.
    s.threads = 2 + seed % 4;
    return s;
}

class Differential : public testing::TestWithParam<int> {};

TEST_P(Differential, ProgramsMatchStraightforwardVersion) {
    const int seed = GetParam();
    const run_settings s = settings_for(seed);
    const std::string input = test_support::random_graph_text(static_cast<uint64_t>(seed), s.shape);
    const std::vector<std::string> fista_arguments = {std::to_string(s.iterations), std::to_string(s.density_period)};
    // Puts the graph and arguments into each failure message, enough to repeat a failing run by
    // hand.
    SCOPED_TRACE("input:\n" + input + "arguments: " + fista_arguments[0] + " " + fista_arguments[1]);

    EXPECT_EQ(masked_output(test_support::fista_solver, fista_arguments, input),
              straightforward_fista(input, s.iterations, s.density_period, false));
    // The expected text takes the parallel grouping, since the two groupings can round
    // differently, but not the thread count, which must leave the output unchanged.
    EXPECT_EQ(masked_output(test_support::fista_parallel_solver, fista_arguments, input,
                            {"OMP_NUM_THREADS=" + std::to_string(s.threads)}),
              straightforward_fista(input, s.iterations, s.density_period, true));
    EXPECT_EQ(masked_output(test_support::frankwolfe_solver, {std::to_string(s.iterations)}, input),
              straightforward_frankwolfe(input, s.iterations));
}

// The end is exclusive: seeds 0 to 59 use the default graph size and 60 to 65 the larger one.
INSTANTIATE_TEST_SUITE_P(Seeds, Differential, testing::Range(0, 66));

}  // namespace
