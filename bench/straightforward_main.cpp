// straightforward_solver: the straightforward end-to-end variant of the three
// programs, so the end-to-end benchmark can time both in one run.
//
//   straightforward_solver fista ITERATIONS [DENSITY_PERIOD] < graph
//   straightforward_solver parallel ITERATIONS [DENSITY_PERIOD] < graph
//   straightforward_solver frankwolfe ITERATIONS < graph
//
// It reads with std::cin >> (synchronisation with stdio off, untied), runs
// the reference library's steps (per-vertex vectors, std::priority_queue
// with lazy deletion, std::sort with a comparator) and prints with
// operator<< and std::endl the same lines as fista_solver,
// fista_parallel_solver and frankwolfe_solver, real times included. The
// "parallel" variant runs the FISTA iteration as OpenMP parallel loops.
// Arguments are taken as they are (no checks): this is a benchmark tool.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "straightforward.h"
#include "straightforward_openmp.h"

namespace {

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long elapsed_ms(int64_t start, int64_t end) { return static_cast<long long>((end - start) / 1000000); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: straightforward_solver fista|parallel|frankwolfe ITERATIONS [DENSITY_PERIOD] < graph\n";
        return 2;
    }
    const std::string mode = argv[1];
    if (mode != "fista" && mode != "parallel" && mode != "frankwolfe") {
        std::cerr << "straightforward_solver: unknown mode '" << mode << "'\n";
        return 2;
    }
    const long long iterations = std::atoi(argv[2]);
    const int density_period = argc >= 4 ? std::atoi(argv[3]) : 1;
    if (density_period == 0) {
        std::cerr << "straightforward_solver: DENSITY_PERIOD must not be 0\n";
        return 2;
    }

    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);
    try {
        std::cout << "Starting Graph reading" << std::endl;
        const int64_t start = now_ns();
        const straightforward::input in = straightforward::read_input(std::cin);
        const int64_t end = now_ns();
        std::cout << "Time for reading input is " << elapsed_ms(start, end) << " ms" << std::endl;
        straightforward::run_settings options;
        options.real_times = true;
        if (mode == "parallel") options.fista_core = straightforward_openmp::fista_iteration;
        if (mode == "frankwolfe") {
            straightforward::run_frankwolfe(in, iterations, std::cout, options);
        } else {
            straightforward::run_fista(in, iterations, density_period, mode == "parallel", std::cout, options);
        }
    } catch (const std::exception& error) {
        std::cerr << "straightforward_solver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
