// The FISTA set-up and serial iteration core, driven step by step: the
// single-edge iterates at their printed precision, and every vector bit for
// bit against the straightforward iteration on random graphs; then whole
// runs, report blocks included, against the straightforward run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fista_steps.h"
#include "run_process.h"
#include "serial_core.h"
#include "straightforward.h"
#include "unit_support.h"
#include "worked_examples.h"

namespace {

using unit::edge_list;
using unit::six_digits;

// Seven digits tell 1.618034 from the 1.61803 that six would leave, so the t column of the worked
// table is checked one digit finer than the others.
std::string seven_digits(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

// fista_setup prints its learning rate line while it builds the state, so the call runs inside the
// capture and the lambda hands the state out by reference. The text goes to printed when a caller
// wants it and is dropped when that is null.
fista_state setup_quietly(const adjacency_list& graph, std::string* printed = nullptr) {
    fista_state state;
    const std::string text = unit::capture_report([&] { state = fista_setup(graph, serial_initial_loads); });
    if (printed != nullptr) *printed = text;
    return state;
}

// Copies one member of the arc records into a vector of its own, in the order of state.arcs. The
// straightforward iteration keeps x, x_prev, y and z as separate vectors, so this gives both sides
// the same shape.
std::vector<double> field(const fista_state& state, double arc_record::*member) {
    std::vector<double> values;
    for (const arc_record& r : state.arcs) values.push_back(r.*member);
    return values;
}

// Row one of the table, traced: y = (1, 0) makes the loads (1, 0), z = y - 1.8 * load = (-0.8, 0),
// and x0 = (-0.8 - 0 + 1) / 2 = 0.1, which leaves 0.9 for x1. With t = 1, c1 is 0 and c2 = 1 /
// 1.618034 = 0.618034, so y0 = 0.1 + c2 * (0.1 - 1) = -0.456231. Row two reaches the clamp:
// (0.364984 + 1.16498 + 1) / 2 is about 1.26, so x0 is held at 1.
TEST(FistaSteps, SingleEdgeIterates) {
    // 0 - 1: arc 0 in vertex 0's list, arc 1 in vertex 1's; the greedy start
    // gives the edge to vertex 0, x = (1, 0); learning rate 0.9, step 1.8.
    const adjacency_list graph = unit::flat_graph(2, {{0, 1}});
    std::string printed;
    fista_state state = setup_quietly(graph, &printed);
    EXPECT_EQ(printed, "Learning rate = 0.9\n");
    EXPECT_EQ(state.step, 1.8);
    EXPECT_EQ(field(state, &arc_record::x), (std::vector<double>{1, 0}));
    EXPECT_EQ(field(state, &arc_record::y), (std::vector<double>{1, 0}));
    EXPECT_EQ(state.best_density, 0.5);

    // Row two is the first where c1 counts: y0 = 1 + 0.281754 * (1 - 0.1) + 0.73764 * (1 +
    // 0.456231) = 2.32775, that is x plus c1 times its change since the last iteration plus c2
    // times its distance from the old y. Unlike x, y may leave the range 0 to 1, and the next
    // row's loads are built from it.
    const struct {
        const char* loads[2];
        const char* z[2];
        const char* c1;
        const char* c2;
        const char* t_next;  // seven digits
        const char* x[2];
        const char* y[2];
    } rows[] = {
        {{"1", "0"}, {"-0.8", "0"}, "0", "0.618034", "1.618034", {"0.1", "0.9"}, {"-0.456231", "1.45623"}},
        {{"-0.456231", "1.45623"}, {"0.364984", "-1.16498"}, "0.281754", "0.73764", "2.193527", {"1", "0"},
         {"2.32775", "-1.32775"}},
        {{"2.32775", "-1.32775"}, {"-1.8622", "1.0622"}, "0.434043", "0.797707", "2.749791", {"0", "1"},
         {"-2.29091", "3.29091"}},
    };
    int iteration = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE("iteration " + std::to_string(++iteration));
        const fista_momentum momentum = serial_iteration_core(graph, state);
        // Each vertex has a single arc here, so a is both the vertex index of the loads and the
        // arc index of the rest.
        for (int a = 0; a < 2; ++a) {
            EXPECT_EQ(six_digits(state.loads[static_cast<size_t>(a)]), row.loads[a]);
            EXPECT_EQ(six_digits(state.arcs[static_cast<size_t>(a)].z), row.z[a]);
            EXPECT_EQ(six_digits(state.arcs[static_cast<size_t>(a)].x), row.x[a]);
            EXPECT_EQ(six_digits(state.arcs[static_cast<size_t>(a)].y), row.y[a]);
            // The core ends by bringing x_prev up to x, ready for the c1 term of the next
            // iteration.
            EXPECT_TRUE(unit::same_double(state.arcs[static_cast<size_t>(a)].x_prev, state.arcs[static_cast<size_t>(a)].x));
        }
        EXPECT_EQ(six_digits(momentum.c1), row.c1);
        EXPECT_EQ(six_digits(momentum.c2), row.c2);
        EXPECT_EQ(seven_digits(momentum.t_next), row.t_next);
        EXPECT_EQ(state.arcs[0].x + state.arcs[1].x, 1.0);
        // The core returns the new t but leaves state.t alone, so the caller must store it.
        // Without this line every row would start from t = 1 and c1 would stay 0.
        state.t = momentum.t_next;
    }
}

TEST(FistaSteps, SelfLoopStaysAtOneHalf) {
    // 0 with a self-loop (both arcs in its list) and 0 - 1: the loop's arcs
    // start at 1, see the same load, and are 0.5 from iteration 1 on.
    const adjacency_list graph = unit::flat_graph(2, {{0, 0}, {0, 1}});
    fista_state state = setup_quietly(graph);
    EXPECT_EQ(state.arcs[0].x, 1.0);
    EXPECT_EQ(state.arcs[1].x, 1.0);
    for (int i = 1; i <= 6; ++i) {
        const fista_momentum momentum = serial_iteration_core(graph, state);
        // Equal y and equal load give both arcs the same z, so (z - z + 1) / 2 is one half
        // whatever z is. The arcs then get equal y again, which carries the argument to the next
        // iteration.
        EXPECT_NEAR(state.arcs[0].x, 0.5, 1e-12) << "iteration " << i;
        EXPECT_TRUE(unit::same_double(state.arcs[0].x, state.arcs[1].x));
        EXPECT_TRUE(unit::same_double(state.arcs[0].y, state.arcs[1].y));
        state.t = momentum.t_next;
    }
}

// The rate is 0.9 divided by the longest list, for example 0.9 / 7 = 0.128571 for the centre of
// the star. Without edges the division by zero yields infinity, which is printed as such and is
// not an error.
TEST(FistaSteps, LearningRateLine) {
    const struct {
        const char* name;
        long long n;
        edge_list edges;
        const char* line;
    } cases[] = {
        // longest list 4 entries (vertex 0: two edges and a self-loop)
        {"longest list of four", 3, {{0, 1}, {0, 0}, {2, 0}}, "Learning rate = 0.225\n"},
        {"no edges: 0.9 / 0", 3, {}, "Learning rate = inf\n"},
        {"no vertices", 0, {}, "Learning rate = inf\n"},
        {"star of seven leaves", 8, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}, "Learning rate = 0.128571\n"},
    };
    for (const auto& c : cases) {
        std::string printed;
        const fista_state state =
            setup_quietly(unit::flat_graph(c.n, c.edges), &printed);
        EXPECT_EQ(printed, c.line) << c.name;
        // This holds without edges too, since infinity plus infinity compares equal to infinity.
        EXPECT_EQ(state.step, state.learning_rate + state.learning_rate) << c.name;
    }
}

// first_difference answers -1 when two vectors agree. Loads have an entry for each vertex, the
// other three for each arc. z is left to the caller, which compares it only after an iteration has
// run.
void expect_same_vectors(const fista_state& state, const straightforward::fista_vectors& v) {
    EXPECT_EQ(unit::first_difference(field(state, &arc_record::x), v.x), -1) << "x";
    EXPECT_EQ(unit::first_difference(field(state, &arc_record::x_prev), v.x_prev), -1) << "x_prev";
    EXPECT_EQ(unit::first_difference(field(state, &arc_record::y), v.y), -1) << "y";
    EXPECT_EQ(unit::first_difference(state.loads, v.loads), -1) << "loads";
}

// The fixed seed makes a failing round repeatable. Both sides start from the same graph and
// advance in step, so the first iteration that differs is the one reported.
TEST(FistaSteps, SerialCoreMatchesStraightforwardIteration) {
    std::mt19937_64 rng(2024);
    for (int round = 0; round < 120; ++round) {
        const unit::random_case c = unit::random_graph_case(rng, round);
        const long long n = c.n;
        const long long m = c.m;
        const straightforward::graph& lists = c.lists;
        const adjacency_list& graph = c.graph;
        SCOPED_TRACE("n=" + std::to_string(n) + " m=" + std::to_string(m));

        fista_state state = setup_quietly(graph);
        straightforward::fista_vectors v = straightforward::fista_start(lists, n, m);
        EXPECT_TRUE(unit::same_double(state.step, v.step));
        expect_same_vectors(state, v);
        EXPECT_TRUE(unit::same_double(state.best_density,
                                      straightforward::current_density(lists, v.loads, v.x, n, m, 1)));
        for (int i = 1; i <= 15; ++i) {
            SCOPED_TRACE("iteration " + std::to_string(i));
            const fista_momentum momentum = serial_iteration_core(graph, state);
            straightforward::fista_iteration(lists, v, false);
            // The straightforward iteration advances its own t, while the fast side's new t is
            // still only in momentum at this point.
            EXPECT_TRUE(unit::same_double(momentum.t_next, v.t));
            EXPECT_EQ(unit::first_difference(field(state, &arc_record::z), v.z), -1) << "z";
            expect_same_vectors(state, v);
            state.t = momentum.t_next;
            // Once a bit differs, later iterations start from different vectors and would only
            // repeat the failure.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// A whole fista_solver run after the reading line, with the serial core.
std::string fast_run(const straightforward::input& in, long long iterations, int density_period) {
    // The reference loads reach the run through the global b_star and not through an argument, so
    // it has to be set before each run; a value left from an earlier case would change the Error
    // figures.
    b_star = in.reference;
    const graph_input input = unit::graph_input_of(in);
    return test_support::mask_times(unit::capture_report(
        [&] { fista_run(input, {iterations, density_period}, {serial_initial_loads, serial_iteration_core}); }));
}

// The straightforward run's text is compared with masked output as it stands, so no masking is
// applied here.
std::string plain_run(const straightforward::input& in, long long iterations, int density_period) {
    std::ostringstream out;
    straightforward::run_fista(in, iterations, density_period, false, out);
    return out.str();
}

// An empty reference means that the input has no reference section, and the flag is taken from
// that before the padding. A short reference is filled up with zeros: {1, 2} on three vertices
// becomes {1, 2, 0}.
straightforward::input make_input(long long n, const edge_list& edges, const std::vector<double>& reference) {
    straightforward::input in;
    in.n = n;
    in.m = static_cast<long long>(edges.size());
    in.lists = unit::lists_of(n, edges);
    in.has_reference = !reference.empty();
    in.reference = reference;
    in.reference.resize(static_cast<size_t>(n), 0.0);
    return in;
}

// Both the run loop and the straightforward run print the worked example.
TEST(FistaRun, SingleEdgeWorkedReport) {
    const straightforward::input in = make_input(2, {{0, 1}}, {0.5, 0.5});
    EXPECT_EQ(fast_run(in, 2, 1), worked_examples::fista_single_edge_with_reference);
    EXPECT_EQ(plain_run(in, 2, 1), worked_examples::fista_single_edge_with_reference);
}

// Draws up to 119 vertices and up to three edges per vertex. The iteration counts include none and
// a negative one, and the periods include a negative one and one far above the longest run, so the
// loop's limits are met as well as its usual path.
TEST(FistaRun, MatchesStraightforwardRun) {
    std::mt19937_64 rng(31337);
    const long long iteration_counts[] = {-1, 0, 1, 2, 5, 9};
    const int periods[] = {1, 3, 7, -2, 100};
    for (int round = 0; round < 80; ++round) {
        const long long n = static_cast<long long>(rng() % 120);
        const long long m = n == 0 ? 0 : static_cast<long long>(rng() % static_cast<uint64_t>(3 * n + 1));
        const edge_list edges = unit::random_edges(rng, n, m);
        std::vector<double> reference;
        // A graph without vertices gets no loads even when the draw asks for them, and so runs
        // without the reference flag.
        if (rng() % 2 == 0)
            for (long long u = 0; u < n; ++u) reference.push_back(static_cast<double>(rng() % 7) * 0.5);
        const straightforward::input in = make_input(n, edges, reference);
        const long long iterations = iteration_counts[rng() % 6];
        const int period = periods[rng() % 5];
        SCOPED_TRACE("n=" + std::to_string(n) + " m=" + std::to_string(m) + " iterations " +
                     std::to_string(iterations) + " period " + std::to_string(period) + " reference " +
                     std::to_string(in.has_reference));
        ASSERT_EQ(fast_run(in, iterations, period), plain_run(in, iterations, period));
    }
}

// Small fixed inputs for states that the random rounds may seldom reach. EXPECT with the case name
// lets the remaining cases run after a mismatch.
TEST(FistaRun, EdgeCaseRuns) {
    const struct {
        const char* name;
        long long n;
        edge_list edges;
        std::vector<double> reference;  // empty: no reference section
        long long iterations;
        int period;
    } cases[] = {
        {"no vertices", 0, {}, {}, 3, 1},
        {"no edges", 3, {}, {1, 2}, 3, 1},
        {"self-loop only", 1, {{0, 0}}, {}, 4, 2},
        {"parallel edges and a loop", 3, {{0, 1}, {0, 1}, {1, 1}, {2, 0}}, {0.5, 1, 1.5}, 6, 3},
        {"period above the iteration count", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, {}, 5, 9},
    };
    for (const auto& c : cases) {
        const straightforward::input in = make_input(c.n, c.edges, c.reference);
        EXPECT_EQ(fast_run(in, c.iterations, c.period), plain_run(in, c.iterations, c.period)) << c.name;
    }
}

// The reference flag on a graph without vertices, a state the reader never
// delivers (it refuses any reference line there) but a caller of the run
// loop can: "Error=" is printed, as the distance of two empty vectors, 0.
TEST(FistaRun, ReferenceFlagWithoutVertices) {
    straightforward::input in = make_input(0, {}, {});
    // make_input derives the flag from a non-empty reference, which cannot exist with no vertices,
    // so it is set by hand.
    in.has_reference = true;
    EXPECT_EQ(fast_run(in, 2, 1), plain_run(in, 2, 1));
    // The comparison above would also hold if both runs left the line out, so its text is looked
    // for separately.
    EXPECT_NE(fast_run(in, 2, 1).find("Error=0\n"), std::string::npos);
}

// Vertex 1 has the longest list, two entries, hence 0.9 / 2 = 0.45. That line comes from the
// set-up, so it appears even when the loop body never runs, and a negative count behaves like 0.
TEST(FistaRun, NoIterationsPrintsOnlyTheLearningRate) {
    const straightforward::input in = make_input(3, {{0, 1}, {1, 2}}, {1, 1, 1});
    EXPECT_EQ(fast_run(in, 0, 1), "Learning rate = 0.45\n");
    EXPECT_EQ(fast_run(in, -5, 1), "Learning rate = 0.45\n");
}

}  // namespace
