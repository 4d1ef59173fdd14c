// Output texts worked out by hand, shared by the unit tests of the run
// loops and the golden tests of the programs: the blocks after the two
// start-up lines, with every time masked as T.
#pragma once

namespace worked_examples {

// fista_solver 2 on one edge 0 - 1 with reference loads (0.5, 0.5):
// "2 1\n0 1\n0.5\n0.5\n".
//
// The greedy start gives the edge to vertex 0: x = (1, 0). The learning
// rate is 0.9 / 1 and the step 1.8. Iteration 1 takes its gradient at
// y = x, so loads (1, 0); z = (1 - 1.8, 0) = (-0.8, 0); w = (0.1, 0.9);
// with c1 = 0, c2 = 1 / 1.618034 the new y is x + c2 (x - y) =
// (-0.456231, 1.45623), the loads of block 2.
// Error = |loads - (0.5, 0.5)|: sqrt(0.25 + 0.25) = 0.707107, then
// sqrt(0.956231^2 + 0.956231^2) = 1.35231. Both densities stay at
// m / n = 0.5, since removing a vertex leaves no edge.
inline const char* const fista_single_edge_with_reference = R"(Learning rate = 0.9
Iteration=1
Time=T miliseconds
Error=0.707107
Best density=0.5
Sorting density=0.5
Sum of squares=1
b vector=[1,0,]

Iteration=2
Time=T miliseconds
Error=1.35231
Best density=0.5
Sorting density=0.5
Sum of squares=1.52603
b vector=[-0.456231,1.45623,]

)";

// frankwolfe_solver 2 on one edge 0 - 1, without and with reference loads
// (0.5, 0.5).
//
// Start x = (0.5, 0.5), load sum L = (0.5, 0.5).
// Iteration 1: gamma = 2/3; the sums tie, so vertex 0 gets the edge;
// x = (5/6, 1/6), L = (4/3, 2/3); |L| = sqrt(20/9) = 1.49071.
// Iteration 2: gamma = 1/2; vertex 1 has the smaller sum and gets the edge;
// x = (5/12, 7/12), L = (1.75, 1.25), reported halved: (0.875, 0.625),
// norm sqrt(0.765625 + 0.390625) = 1.07529.
// Against (0.5, 0.5): sqrt((5/6)^2 + (1/6)^2) = 0.849837, then
// sqrt(0.375^2 + 0.125^2) = 0.395285.
inline const char* const frankwolfe_single_edge = R"(Iteration=1
Time=T
Best density=0.5
Sorting density=0.5
Sum of squares=1.49071
b vector=[1.33333,0.666667,]
Iteration=2
Time=T
Best density=0.5
Sorting density=0.5
Sum of squares=1.07529
b vector=[0.875,0.625,]
)";

inline const char* const frankwolfe_single_edge_with_reference = R"(Iteration=1
Time=T
Best density=0.5
Sorting density=0.5
Error=0.849837
Sum of squares=1.49071
b vector=[1.33333,0.666667,]
Iteration=2
Time=T
Best density=0.5
Sorting density=0.5
Error=0.395285
Sum of squares=1.07529
b vector=[0.875,0.625,]
)";

}  // namespace worked_examples
