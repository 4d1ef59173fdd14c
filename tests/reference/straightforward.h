// A straightforward, obviously correct version of the whole system, written
// as directly as possible: per-vertex vectors grown by push_back, std::cin
// style extraction, std::priority_queue with lazy deletion, std::sort with a
// comparator on the loads, stream output. The tests compare the fast code
// against it; the benchmarks measure against it.
#pragma once

#include <iosfwd>
#include <utility>
#include <vector>

#include "graph.h"

namespace straightforward {

using graph = std::vector<std::vector<std::pair<int, int>>>;  // (neighbour, arc id)

struct input {
    graph lists;
    long long n = 0;
    long long m = 0;
    bool has_reference = false;
    std::vector<double> reference;  // n entries
};

// Formatted extraction with >> and std::getline/std::stod, no validation.
input read_input(std::istream& in);

// The flat lists of the fast code, and back.
adjacency_list to_adjacency_list(const graph& lists);
graph from_adjacency_list(const adjacency_list& flat);

std::vector<double> get_initial(const graph& lists, long long n, long long m);
double current_density(const graph& lists, const std::vector<double>& scaled_loads,
                       const std::vector<double>& arc_weights, long long n, long long m, long long scale);
// Sort order: load ascending, ties by vertex id ascending, NaN loads last.
double current_density_sorting(const graph& lists, const std::vector<double>& loads, long long n, long long m);

// The FISTA vectors, one std::vector per quantity, indexed by arc id.
struct fista_vectors {
    std::vector<double> x, x_prev, y, z, loads;
    double step = 0.0;
    double t = 1.0;
};
// Steps 2 to 5 of one FISTA iteration (fista_steps.h lists them), with the
// serial program's groupings (parallel_grouping = false) or the parallel
// program's (true). Updates t.
void fista_iteration(const graph& lists, fista_vectors& v, bool parallel_grouping);
// The set-up of a FISTA run: x = x_prev = y = the greedy start, the loads
// of y, step = 2 * 0.9 / (longest list size), t = 1.
fista_vectors fista_start(const graph& lists, long long n, long long m);

// The Frank-Wolfe vectors: arc weights, direction, and the running load sum.
struct frankwolfe_vectors {
    std::vector<double> x, s, load_sum;
};
// Uniform start (every arc weight 0.5) and the loads of it as the load sum.
frankwolfe_vectors frankwolfe_start(const graph& lists, long long n, long long m);
// Direction, step 2 / (i + 2) and the loads of the new weights added to the sum.
void frankwolfe_iteration(const graph& lists, frankwolfe_vectors& v, long long i);

// Whole runs, writing exactly what the programs write after the reading
// time line. By default the milliseconds of every time line are replaced
// by the letter T ("Time=T miliseconds", "Time=T"); with real_times they
// are the measured ones, as the programs print them. fista_core, when
// given, replaces fista_iteration (the benchmarks pass an OpenMP variant).
struct run_settings {
    bool real_times = false;
    void (*fista_core)(const graph& lists, fista_vectors& v) = nullptr;
};
void run_fista(const input& in, long long iterations, int density_period, bool parallel_grouping, std::ostream& out,
               const run_settings& options = {});
void run_frankwolfe(const input& in, long long iterations, std::ostream& out, const run_settings& options = {});

// "b vector=[" ... "]" with operator<< for every value and std::endl at the end.
void write_load_vector(std::ostream& out, const std::vector<double>& values, double factor);

}  // namespace straightforward
