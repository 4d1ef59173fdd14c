// The weighted exact run beside the unweighted one on the same graph, in
// one process: the graph is read once, integer weights 1..1000 are made in
// memory from the endpoints' ids, and the two runs alternate.
//
//   weighted_bench FILE [RUNS]          both runs RUNS times (default 3):
//                                       medians of the whole solve and of
//                                       its steps, and their ratio
//   weighted_bench FILE --peak MODE     one run, MODE unweighted or
//                                       weighted, then the process's peak
//                                       resident memory (reading included)
//   weighted_bench FILE --widths RUNS   the rounds of the weighted search
//                                       on the first core, with parts of
//                                       the fitting width and of 128 bits
//   weighted_bench FILE --regions RUNS  the density decomposition and the
//                                       top 10 sets, unweighted, with every
//                                       weight 1 and with the integer
//                                       weights, alternated
//
// The default runs also solve with decimal weights: the same units at a
// scale of 1000, that is the weight w / 1000 (as a file writing it with
// three decimals gives), so that decimal and integer weights differ in
// their scale only.
//
// The weight of edge {u, w}, for the ids u < w as the file writes them:
//     1 + splitmix64(u * 2^32 + w) mod 1000
// with splitmix64(x): x += 0x9e3779b97f4a7c15;
//     x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
//     x = (x ^ (x >> 27)) * 0x94d049bb133111eb; return x ^ (x >> 31)
// (all modulo 2^64), so that anyone can make the same weights; a file of
// them is one line per edge: `u w weight`.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "density_decomposition.h"
#include "input_formats.h"
#include "min_degree_peeling.h"
#include "solve.h"
#include "top_densest.h"
#include "weighted_core.h"
#include "weighted_decomposition.h"
#include "weighted_peeling.h"
#include "weighted_search.h"
#include "weighted_top_densest.h"

namespace {

uint64_t splitmix64(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

graph_weights hashed_weights(const loaded_graph& input) {
    const simple_graph& g = input.graph;
    graph_weights weights;
    weights.edge_narrow.resize(g.neighbours.size());
    for (int64_t u = 0; u < vertex_count(g); ++u) {
        const uint64_t id_u = original_id(input, u);
        for (int64_t a = g.offsets[static_cast<size_t>(u)]; a < g.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const uint64_t id_w = original_id(input, g.neighbours[static_cast<size_t>(a)]);
            const uint64_t low = std::min(id_u, id_w);
            const uint64_t high = std::max(id_u, id_w);
            weights.edge_narrow[static_cast<size_t>(a)] =
                static_cast<uint32_t>(1 + splitmix64((low << 32) + high) % 1000);
        }
    }
    return weights;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct timing {
    double whole;
    double peel;
    double reduce;
    double cut;
};

timing run(const simple_graph& g, const graph_weights* weights, solve_result* out) {
    const auto start = std::chrono::steady_clock::now();
    solve_result r = weights != nullptr ? solve(g, *weights, solve_settings{}) : solve(g, solve_settings{});
    const double whole = seconds_since(start);
    if (!r.optimal) throw std::runtime_error("a run was not proved optimal");
    const exact_run_result& e = *r.exact;
    const timing t{whole, e.peel_seconds, e.reduce_seconds, e.cut_seconds};
    if (out != nullptr) *out = std::move(r);
    return t;
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: weighted_bench FILE [RUNS | --peak unweighted|weighted | --widths RUNS]\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    read_options reading;
    reading.threads = 4;
    auto start = std::chrono::steady_clock::now();
    const loaded_graph input = load_graph(fd, reading);
    ::close(fd);
    const double read_seconds = seconds_since(start);
    const simple_graph& g = input.graph;
    const long read_peak = peak_kib();
    const std::string mode = argc > 2 ? argv[2] : "";

    if (mode == "--peak") {
        const bool weighted_run = argc > 3 && std::strcmp(argv[3], "weighted") == 0;
        graph_weights weights;
        if (weighted_run) weights = hashed_weights(input);
        run(g, weighted_run ? &weights : nullptr, nullptr);
        std::printf("%s: n %lld, m %lld; peak after reading %ld KiB, after the run %ld KiB\n",
                    weighted_run ? "weighted" : "unweighted", static_cast<long long>(vertex_count(g)),
                    static_cast<long long>(edge_count(g)), read_peak, peak_kib());
        return 0;
    }
    const graph_weights weights = hashed_weights(input);

    if (mode == "--widths") {
        const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
        const auto peel_start = std::chrono::steady_clock::now();
        const weighted_peeling_outcome peel = peel_min_weighted_degree(g, weights);
        const double peel_seconds = seconds_since(peel_start);
        const uint64_t k = weighted_core_order_for(peel.best, peel.pruned_below);
        const core_size first = weighted_core_size(g, peel.core_number, peel.pruned_below);
        std::printf("weighted peeling %.3f s: cut to the core of %llu units (%lld vertices, %lld edges) before "
                    "the heap\n",
                    peel_seconds, static_cast<unsigned long long>(peel.pruned_below),
                    static_cast<long long>(first.vertices), static_cast<long long>(first.edges));
        std::vector<double> seconds[2];
        int64_t rounds = 0;
        for (int i = 0; i < runs; ++i)
            for (const cut_width width : {cut_width::fitting, cut_width::wide}) {
                weighted_core core = extract_weighted_core(g, weights, peel.core_number, k);
                const auto at = std::chrono::steady_clock::now();
                const weighted_outcome got =
                    prove_weighted_densest(std::move(core), peel.best_set, peel.best_units, k, {}, width);
                seconds[width == cut_width::wide].push_back(seconds_since(at));
                if (!got.proved) throw std::runtime_error("not proved");
                rounds = got.rounds;
            }
        std::printf("weighted rounds on the core (%lld rounds): 64-bit parts %.4f s, 128-bit parts %.4f s "
                    "(medians of %d), 128/64 = %.2f\n",
                    static_cast<long long>(rounds), median(seconds[0]), median(seconds[1]), runs,
                    median(seconds[1]) / median(seconds[0]));
        return 0;
    }

    if (mode == "--regions") {
        const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
        graph_weights ones;
        ones.edge_narrow.assign(g.neighbours.size(), 1);
        // Seconds of each kind of run, and its levels or tests to compare.
        std::vector<double> seconds[6];
        int64_t outcome[6] = {0, 0, 0, 0, 0, 0};
        const auto timed = [&](int kind, const auto& body) {
            const auto at = std::chrono::steady_clock::now();
            outcome[kind] = body();
            seconds[kind].push_back(seconds_since(at));
        };
        for (int i = 0; i < runs; ++i) {
            timed(0, [&] {
                const decomposition d = decompose(g, peel_min_degree(g));
                return static_cast<int64_t>(d.levels.size()) * 1000000 + d.cuts;
            });
            timed(1, [&] {
                const decomposition d = weighted_decompose(g, ones);
                return static_cast<int64_t>(d.levels.size()) * 1000000 + d.cuts;
            });
            timed(2, [&] {
                const decomposition d = weighted_decompose(g, weights);
                return static_cast<int64_t>(d.levels.size()) * 1000000 + d.cuts;
            });
            timed(3, [&] { return top_densest_sets(g, peel_min_degree(g), 10).cuts; });
            timed(4, [&] { return weighted_top_densest_sets(g, ones, 10).cuts; });
            timed(5, [&] { return weighted_top_densest_sets(g, weights, 10).cuts; });
        }
        const char* names[6] = {"decompose, unweighted", "decompose, weights 1", "decompose, weights 1..1000",
                                "top 10, unweighted", "top 10, weights 1", "top 10, weights 1..1000"};
        std::printf("graph %s: n %lld, m %lld; medians of %d alternated runs\n", argv[1],
                    static_cast<long long>(vertex_count(g)), static_cast<long long>(edge_count(g)), runs);
        for (int kind = 0; kind < 6; ++kind) {
            const int64_t o = outcome[kind];
            std::printf("  %-28s %8.3f s  (%s)\n", names[kind], median(seconds[kind]),
                        kind < 3 ? (std::to_string(o / 1000000) + " levels, " + std::to_string(o % 1000000) + " tests").c_str()
                                 : (std::to_string(o) + " tests").c_str());
        }
        std::printf("  weights 1 / unweighted: decompose %.2f, top 10 %.2f\n", median(seconds[1]) / median(seconds[0]),
                    median(seconds[4]) / median(seconds[3]));
        return 0;
    }

    const int runs = mode.empty() ? 3 : std::max(1, std::atoi(mode.c_str()));
    graph_weights decimals = weights;
    decimals.scale = 1000;
    std::vector<timing> plain;
    std::vector<timing> heavy;
    std::vector<timing> decimal;
    solve_result plain_result;
    solve_result weighted_result;
    solve_result decimal_result;
    for (int i = 0; i < runs; ++i) {
        plain.push_back(run(g, nullptr, &plain_result));
        heavy.push_back(run(g, &weights, &weighted_result));
        decimal.push_back(run(g, &decimals, &decimal_result));
    }
    // The same sets, the densities 1000 times apart.
    if (decimal_result.run.best_set != weighted_result.run.best_set)
        throw std::runtime_error("decimal weights gave another set");
    const auto med = [](const std::vector<timing>& t, double timing::*field) {
        std::vector<double> values;
        for (const timing& x : t) values.push_back(x.*field);
        return median(values);
    };
    std::printf("graph %s: n %lld, m %lld, read in %.3f s\n", argv[1], static_cast<long long>(vertex_count(g)),
                static_cast<long long>(edge_count(g)), read_seconds);
    std::printf("unweighted: density %lld/%lld, %zu vertices, core %lld vertices %lld edges, %lld rounds\n",
                static_cast<long long>(plain_result.density.num), static_cast<long long>(plain_result.density.den),
                plain_result.run.best_set.size(), static_cast<long long>(plain_result.exact->core_vertices),
                static_cast<long long>(plain_result.exact->core_edges), static_cast<long long>(plain_result.rounds));
    std::printf("weighted:   density %s/%s, %zu vertices, core %lld vertices %lld edges, %lld rounds\n",
                decimal_text(weighted_result.weighted_density.num).c_str(),
                decimal_text(weighted_result.weighted_density.den).c_str(), weighted_result.run.best_set.size(),
                static_cast<long long>(weighted_result.exact->core_vertices),
                static_cast<long long>(weighted_result.exact->core_edges),
                static_cast<long long>(weighted_result.rounds));
    std::printf("medians of %d alternated runs (s):  whole    peel     reduce   cut\n", runs);
    std::printf("  unweighted                        %.3f    %.3f    %.3f    %.3f\n", med(plain, &timing::whole),
                med(plain, &timing::peel), med(plain, &timing::reduce), med(plain, &timing::cut));
    std::printf("  weighted                          %.3f    %.3f    %.3f    %.3f\n", med(heavy, &timing::whole),
                med(heavy, &timing::peel), med(heavy, &timing::reduce), med(heavy, &timing::cut));
    std::printf("  decimal (w / 1000)                %.3f    %.3f    %.3f    %.3f\n", med(decimal, &timing::whole),
                med(decimal, &timing::peel), med(decimal, &timing::reduce), med(decimal, &timing::cut));
    std::printf("  weighted / unweighted (whole)     %.2f\n", med(heavy, &timing::whole) / med(plain, &timing::whole));
    std::printf("  decimal / integer (whole)         %.2f\n", med(decimal, &timing::whole) / med(heavy, &timing::whole));
    return 0;
}
