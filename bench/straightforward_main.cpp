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
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "straightforward.h"
#include "straightforward_openmp.h"

namespace {

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long elapsed_ms(int64_t start, int64_t end) { return static_cast<long long>((end - start) / 1000000); }

double norm_of_differences(const std::vector<double>& values, double factor, const std::vector<double>& reference,
                           long long n) {
    if (n < 1) return 0.0;
    double sum = 0.0;
    for (long long u = 0; u < n; ++u) {
        const double d = factor * values[static_cast<std::size_t>(u)] - reference[static_cast<std::size_t>(u)];
        sum += d * d;
    }
    return std::sqrt(sum);
}

void run_fista(const straightforward::input& in, long long iterations, int density_period, bool openmp) {
    const long long n = in.n;
    const long long m = in.m;
    std::size_t longest = 0;
    for (const auto& list : in.lists)
        if (list.size() > longest) longest = list.size();
    std::cout << "Learning rate = " << 0.9 / static_cast<double>(longest) << std::endl;
    straightforward::fista_vectors v = straightforward::fista_start(in.lists, n, m);
    double best_density = straightforward::current_density(in.lists, v.loads, v.x, n, m, 1);
    double best_sorting_density = 0.0;
    for (long long i = 1; i <= iterations; ++i) {
        const int k = static_cast<int>(i);
        const int64_t start = now_ns();
        if (openmp) {
            straightforward_openmp::fista_iteration(in.lists, v);
        } else {
            straightforward::fista_iteration(in.lists, v, false);
        }
        const int64_t end = now_ns();
        std::cout << "Iteration=" << k << std::endl;
        std::cout << "Time=" << elapsed_ms(start, end) << " miliseconds" << std::endl;
        if (in.has_reference) std::cout << "Error=" << norm_of_differences(v.loads, 1.0, in.reference, n) << std::endl;
        for (double& load : v.loads) load = load * static_cast<double>(k);
        if (k % density_period == 0) {
            const double d = straightforward::current_density(in.lists, v.loads, v.x, n, m, i);
            if (d > best_density) best_density = d;
        }
        std::cout << "Best density=" << best_density << std::endl;
        const double s = straightforward::current_density_sorting(in.lists, v.loads, n, m);
        if (s > best_sorting_density) best_sorting_density = s;
        std::cout << "Sorting density=" << best_sorting_density << std::endl;
        double norm = 0.0;
        if (n >= 1) {
            const double g = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
            double sum = 0.0;
            for (const double load : v.loads) sum += load * load * g;
            norm = std::sqrt(sum);
        }
        std::cout << "Sum of squares=" << norm << std::endl;
        if (i + 1 >= iterations) straightforward::write_load_vector(std::cout, v.loads, 1.0 / static_cast<double>(k));
        std::cout << std::endl;
    }
}

void run_frankwolfe(const straightforward::input& in, long long iterations) {
    const long long n = in.n;
    const long long m = in.m;
    straightforward::frankwolfe_vectors v = straightforward::frankwolfe_start(in.lists, n, m);
    double best_density = static_cast<double>(m) / static_cast<double>(n);
    double best_sorting_density = 0.0;
    for (long long i = 1; i <= iterations; ++i) {
        const int64_t start = now_ns();
        straightforward::frankwolfe_iteration(in.lists, v, i);
        const int64_t end = now_ns();
        const double d = straightforward::current_density(in.lists, v.load_sum, v.x, n, m, i);
        if (d > best_density) best_density = d;
        std::cout << "Iteration=" << static_cast<int>(i) << std::endl;
        std::cout << "Time=" << elapsed_ms(start, end) << std::endl;
        std::cout << "Best density=" << best_density << std::endl;
        const double e = straightforward::current_density_sorting(in.lists, v.load_sum, n, m);
        if (e > best_sorting_density) best_sorting_density = e;
        std::cout << "Sorting density=" << best_sorting_density << std::endl;
        const double f = 1.0 / static_cast<double>(i);
        if (in.has_reference) std::cout << "Error=" << norm_of_differences(v.load_sum, f, in.reference, n) << std::endl;
        double norm = 0.0;
        if (n >= 1) {
            const double q = 1.0 / (static_cast<double>(i) * static_cast<double>(i));
            double sum = 0.0;
            for (const double load : v.load_sum) sum += (load * load) * q;
            norm = std::sqrt(sum);
        }
        std::cout << "Sum of squares=" << norm << std::endl;
        if (i + 1 >= iterations) straightforward::write_load_vector(std::cout, v.load_sum, f);
    }
}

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
        if (mode == "frankwolfe") {
            run_frankwolfe(in, iterations);
        } else {
            run_fista(in, iterations, density_period, mode == "parallel");
        }
    } catch (const std::exception& error) {
        std::cerr << "straightforward_solver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
