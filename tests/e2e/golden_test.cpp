// Whole standard output of the programs on small inputs, compared with
// expected text worked out by hand from the solvers' formulas (the
// millisecond figures masked). The texts are the output after the two
// start-up lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "table_rows.h"
#include "worked_examples.h"

namespace {

using test_support::fista_parallel_solver;
using test_support::fista_solver;
using test_support::frankwolfe_solver;
using test_support::mask_times;
using test_support::program;
using test_support::start_up_lines;

struct golden_case {
    const char* name;
    const char* input;
    std::vector<std::string> arguments;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const golden_case& c) { return out << c.name; }

void expect_golden(const program& p, const golden_case& c, const std::vector<std::string>& environment = {}) {
    const test_support::process_result result = test_support::run(p, c.arguments, c.input, environment);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << p.name << ": " << describe(result);
    EXPECT_EQ(result.err, "") << p.name;
    EXPECT_EQ(mask_times(result.out), start_up_lines + c.expected) << p.name << " on input:\n" << c.input;
}

// One FISTA block as printed, without its time: the best densities, the
// norm, and the load vector the block shows when it is one of the last two.
struct fista_block {
    const char* best;
    const char* sorting;
    const char* norm;
    const char* vector;  // the text between "b vector=[" and "]"
};

// The text of a FISTA run without reference loads: the learning-rate line,
// then one block per iteration i (from blocks[i - 1]), the load vector in
// the last two only.
std::string fista_run_text(const char* learning_rate, const std::vector<fista_block>& blocks, size_t iterations) {
    std::string text = std::string("Learning rate = ") + learning_rate + "\n";
    for (size_t i = 1; i <= iterations; ++i) {
        const fista_block& b = blocks[i - 1];
        text += "Iteration=" + std::to_string(i) + "\nTime=T miliseconds\n";
        text += std::string("Best density=") + b.best + "\nSorting density=" + b.sorting + "\n";
        text += std::string("Sum of squares=") + b.norm + "\n";
        if (i + 1 >= iterations) text += std::string("b vector=[") + b.vector + "]\n";
        text += "\n";
    }
    return text;
}

// ---------------------------------------------------------------------------
// FISTA. Both FISTA programs print these texts: on these inputs the two
// groupings of the projection round alike.

// One edge 0 - 1 with reference loads: worked_examples.h derives the text.
const char* const worked_example = worked_examples::fista_single_edge_with_reference;

// The same edge without reference loads. Block k shows the loads of the y
// that iteration k - 1 left: (2.32775, -1.32775) in block 3 and
// (-2.29091, 3.29091) in block 4, as iteration 3 swings x back to (0, 1).
// Both densities stay at 0.5 throughout.
const std::vector<fista_block> single_edge_blocks = {
    {"0.5", "0.5", "1", "1,0,"},
    {"0.5", "0.5", "1.52603", "-0.456231,1.45623,"},
    {"0.5", "0.5", "2.67981", "2.32775,-1.32775,"},
    {"0.5", "0.5", "4.00978", "-2.29091,3.29091,"},
    {"0.5", "0.5", "5.38884", "4.27754,-3.27754,"},
};
const std::string single_edge_5 = fista_run_text("0.9", single_edge_blocks, 5);
const std::string single_edge_3 = fista_run_text("0.9", single_edge_blocks, 3);
const std::string single_edge_2 = fista_run_text("0.9", single_edge_blocks, 2);
const std::string single_edge_1 = fista_run_text("0.9", single_edge_blocks, 1);

// No iteration runs: the learning-rate line is all the solver prints.
const char* const single_edge_none = "Learning rate = 0.9\n";

// Vertex 0 isolated, a self-loop 1 1. Vertex 1's list holds both arcs, so
// its longest list is 2 (learning rate 0.45, step 0.9) and the greedy start
// gives both arcs 1: load 2. Both arcs see the same load, so
// w = ((1 + z) - z) / 2 = 0.5 for each, and y = 0.5 + c2 (0.5 - 1) =
// 0.190983 after iteration 1, load 0.381966. Iteration 2 (c2 = 0.73764)
// moves y to 0.5 + 0.73764 (0.5 - 0.190983) = 0.727943, load 1.45589.
// Removing vertex 0 leaves the loop alone: density 1 / 1.
const char* const self_loop_3 = R"(Learning rate = 0.45
Iteration=1
Time=T miliseconds
Best density=1
Sorting density=1
Sum of squares=2

Iteration=2
Time=T miliseconds
Best density=1
Sorting density=1
Sum of squares=0.381966
b vector=[0,0.381966,]

Iteration=3
Time=T miliseconds
Best density=1
Sorting density=1
Sum of squares=1.45589
b vector=[0,1.45589,]

)";

// Two parallel edges 0 - 1: lists of 2 entries, step 0.9, start x = (1, 0,
// 1, 0), loads (2, 0). Each edge then moves exactly as the single edge does
// (z = (-0.8, 0) per edge), so the loads are twice the single edge's.
// The two edges count separately: density 2 / 2.
const char* const parallel_edges_2 = R"(Learning rate = 0.45
Iteration=1
Time=T miliseconds
Best density=1
Sorting density=1
Sum of squares=2
b vector=[2,0,]

Iteration=2
Time=T miliseconds
Best density=1
Sorting density=1
Sum of squares=3.05205
b vector=[-0.912461,2.91246,]

)";

// Three vertices, no edges, reference loads 1 and 2 (the third stays 0).
// The longest list is empty: learning rate 0.9 / 0 = inf. Every load stays
// 0, so Error = sqrt(1 + 4) = 2.23607 in both blocks. The rest of the
// header line is discarded; the reference section starts on line 2.
const char* const no_edges_2 = R"(Learning rate = inf
Iteration=1
Time=T miliseconds
Error=2.23607
Best density=0
Sorting density=0
Sum of squares=0
b vector=[0,0,0,]

Iteration=2
Time=T miliseconds
Error=2.23607
Best density=0
Sorting density=0
Sum of squares=0
b vector=[0,0,0,]

)";

// No vertices: the set-up density is 0 / 0, the NaN that division makes at
// run time on this platform, which never compares greater, so it stays;
// the sorted sweep's NaN never replaces its 0. The load vector is empty.
const char* const no_vertices_2 = R"(Learning rate = inf
Iteration=1
Time=T miliseconds
Best density=-nan
Sorting density=0
Sum of squares=0
b vector=[]

Iteration=2
Time=T miliseconds
Best density=-nan
Sorting density=0
Sum of squares=0
b vector=[]

)";

// The density-period graph:
//
//     4 - 2 - 1 - 5        {0, 1, 2, 3} holds 5 edges: density 1.25;
//          \ / \           the whole graph 7 / 6 = 1.16667.
//           0 - 3
//
// Edges in input order: 0 2, 3 0, 4 2, 1 3, 0 1, 1 2, 5 1. The greedy start
// credits vertex 3 with nothing, so the set-up peeling (keys degree + load:
// 5, 5, 5, 2, 2, 2) removes vertex 3 first and never sees the 4-set: best
// density 1.16667. The peeling of iteration 2 finds 1.25, and so does the
// one of iteration 3; the sorted sweep finds it from iteration 3 on.
const char* const density_period_input = "6 7\n0 2\n3 0\n4 2\n1 3\n0 1\n1 2\n5 1\n";

// Its five blocks differ with the period only in "Best density=", since
// the period decides only when the peeling runs; the sorted sweep runs
// every iteration and finds 1.25 from block 3 on.
std::string density_period_text(const std::vector<const char*>& best) {
    const char* const sorting[5] = {"1.16667", "1.16667", "1.25", "1.25", "1.25"};
    const char* const norms[5] = {"3.31662", "2.92471", "2.87937", "2.87639", "2.87284"};
    const char* const vectors[5] = {"", "", "", "1.17168,1.27611,1.18819,1.36402,1,1,",
                                    "1.28822,1.23726,1.21188,1.26263,1,1,"};  // printed in blocks 4 and 5 only
    std::vector<fista_block> blocks;
    for (size_t b = 0; b < 5; ++b) blocks.push_back({best[b], sorting[b], norms[b], vectors[b]});
    return fista_run_text("0.225", blocks, 5);
}

// Period 1: "Best density=" rises in block 2.
const std::string density_period_1 = density_period_text({"1.16667", "1.25", "1.25", "1.25", "1.25"});
// Period 3 (and -3, which acts as its magnitude): the peeling runs in
// iteration 3 only, so the rise waits for block 3.
const std::string density_period_3 = density_period_text({"1.16667", "1.16667", "1.25", "1.25", "1.25"});
// Period 7, above the 5 iterations: no peeling after the set-up, so every
// block shows the set-up value.
const std::string density_period_7 = density_period_text({"1.16667", "1.16667", "1.16667", "1.16667", "1.16667"});

const std::vector<golden_case> fista_cases = {
    {"WorkedExample", "2 1\n0 1\n0.5\n0.5\n", {"2"}, worked_example},
    // The reference lines in other spellings: leading blanks, hexadecimal,
    // trailing text, a carriage return, exponent form, no final line break.
    {"WorkedExampleReferenceSpellings", "2 1\n0 1\n  0x1p-1 and a remark\r\n5e-1", {"2"}, worked_example},
    {"SingleEdgeIterations5", "2 1\n0 1\n", {"5"}, single_edge_5},
    {"SingleEdgeIterations3", "2 1\n0 1\n", {"3"}, single_edge_3},
    {"SingleEdgeIterations2", "2 1\n0 1\n", {"2"}, single_edge_2},
    {"SingleEdgeIterations1", "2 1\n0 1\n", {"1"}, single_edge_1},
    {"SingleEdgeIterations0", "2 1\n0 1\n", {"0"}, single_edge_none},
    {"SingleEdgeNegativeIterations", "2 1\n0 1\n", {"-3"}, single_edge_none},
    // Text glued to the last endpoint belongs to the discarded rest of its
    // line; the edge is 0 1.
    {"GluedTextAfterLastEndpoint", "2 1\n0 1x\n", {"2"}, single_edge_2},
    {"SelfLoopAndIsolatedVertex", "2 1\n1 1\n", {"3"}, self_loop_3},
    {"ParallelEdges", "2 2\n0 1\n0 1\n", {"2"}, parallel_edges_2},
    {"NoEdges", "3 0 rest of the header line\n1\n2\n", {"2"}, no_edges_2},
    {"NoVertices", "0 0\n", {"2"}, no_vertices_2},
    {"DensityPeriodDefault", density_period_input, {"5"}, density_period_1},
    {"DensityPeriod1", density_period_input, {"5", "1"}, density_period_1},
    {"DensityPeriod3", density_period_input, {"5", "3"}, density_period_3},
    {"DensityPeriodMinus3", density_period_input, {"5", "-3"}, density_period_3},
    {"DensityPeriodAboveIterations", density_period_input, {"5", "7"}, density_period_7},
};

class FistaGolden : public testing::TestWithParam<golden_case> {};

TEST_P(FistaGolden, SerialProgram) { expect_golden(fista_solver, GetParam()); }

TEST_P(FistaGolden, ParallelProgram) {
    expect_golden(fista_parallel_solver, GetParam(), {"OMP_NUM_THREADS=3"});
}

INSTANTIATE_TEST_SUITE_P(Cases, FistaGolden, testing::ValuesIn(fista_cases), test_support::row_name());

// ---------------------------------------------------------------------------
// Frank-Wolfe. Its block: no learning-rate line, "Time=" without a unit,
// the densities before "Error=", and no empty line between blocks.

// One edge 0 - 1, without and with reference loads: worked_examples.h
// derives the texts.
const char* const fw_single_edge_2 = worked_examples::frankwolfe_single_edge;
const char* const fw_single_edge_2_reference = worked_examples::frankwolfe_single_edge_with_reference;

const char* const fw_single_edge_1 = R"(Iteration=1
Time=T
Best density=0.5
Sorting density=0.5
Sum of squares=1.49071
b vector=[1.33333,0.666667,]
)";

// Regular graphs: every load sum starts equal, so the first direction gives
// each edge to its smaller-id endpoint, whichever endpoint the input lists
// first. That arc goes to 5/6, its partner to 1/6, and L = 2 (start) plus
// the new loads.
//
// Triangle listed as 1 0, 2 1, 2 0: vertex 0 takes two edges, vertex 1 one,
// vertex 2 none: L = (1 + 5/3, 1 + 1, 1 + 1/3).
const char* const fw_triangle_1 = R"(Iteration=1
Time=T
Best density=1
Sorting density=1
Sum of squares=3.59011
b vector=[2.66667,2,1.33333,]
)";

// 4-cycle listed as 0 1, 2 1, 2 3, 3 0: the edges go to 0, 1, 2 and 0:
// L = (1 + 5/3, 1 + 1, 1 + 1, 1 + 1/3).
const char* const fw_cycle_1 = R"(Iteration=1
Time=T
Best density=1
Sorting density=1
Sum of squares=4.10961
b vector=[2.66667,2,2,1.33333,]
)";

// No edges: L stays 0; best density m / n = 0.
const char* const fw_no_edges_2 = R"(Iteration=1
Time=T
Best density=0
Sorting density=0
Sum of squares=0
b vector=[0,0,0,]
Iteration=2
Time=T
Best density=0
Sorting density=0
Sum of squares=0
b vector=[0,0,0,]
)";

// No vertices: best density starts as 0 / 0 and stays that NaN.
const char* const fw_no_vertices_1 = R"(Iteration=1
Time=T
Best density=-nan
Sorting density=0
Sum of squares=0
b vector=[]
)";

const std::vector<golden_case> frankwolfe_cases = {
    {"SingleEdge", "2 1\n0 1\n", {"2"}, fw_single_edge_2},
    {"SingleEdgeWithReference", "2 1\n0 1\n0.5\n0.5\n", {"2"}, fw_single_edge_2_reference},
    {"SingleEdgeIterations1", "2 1\n0 1\n", {"1"}, fw_single_edge_1},
    {"SingleEdgeIterations0", "2 1\n0 1\n", {"0"}, ""},
    {"SingleEdgeNegativeIterations", "2 1\n0 1\n", {"-1"}, ""},
    // The second argument is not read at all: 0 and text are not errors.
    {"SecondArgumentIgnored", "2 1\n0 1\n", {"2", "7"}, fw_single_edge_2},
    {"SecondArgumentZeroIgnored", "2 1\n0 1\n", {"2", "0"}, fw_single_edge_2},
    {"SecondArgumentTextIgnored", "2 1\n0 1\n", {"2", "abc", "more"}, fw_single_edge_2},
    {"SecondArgumentBeyond32BitsIgnored", "2 1\n0 1\n", {"2", "99999999999"}, fw_single_edge_2},
    {"RegularTriangle", "3 3\n1 0\n2 1\n2 0\n", {"1"}, fw_triangle_1},
    {"RegularCycle", "4 4\n0 1\n2 1\n2 3\n3 0\n", {"1"}, fw_cycle_1},
    {"NoEdges", "3 0\n", {"2"}, fw_no_edges_2},
    {"NoVertices", "0 0\n", {"1"}, fw_no_vertices_1},
};

class FrankWolfeGolden : public testing::TestWithParam<golden_case> {};

TEST_P(FrankWolfeGolden, Program) { expect_golden(frankwolfe_solver, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, FrankWolfeGolden, testing::ValuesIn(frankwolfe_cases), test_support::row_name());

}  // namespace
