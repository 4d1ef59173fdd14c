// Benchmarks of the exact search on the graphs of the shared data folder
// and on a large R-MAT graph: the peelings (by minimum degree on one
// thread, and densest's level by level on 1 and on all threads), the
// pruning to the core, and the density test's maximum flow on the core at
// the optimum (the round that proves it), by the split network's own
// push-relabel from an even split and from FISTA warm starts, and by the
// Boost Graph Library's push-relabel and Boykov-Kolmogorov flows on
// Goldberg's network (their flow call alone, as manual time: building the
// library's graph is not counted). On the whole graph: the proof as densest
// makes it after the peeling (the core and its rounds, `proof`), beside
// Dinkelbach rounds of the library's push-relabel on Goldberg's network of
// the whole graph from the same first set (`boost_whole_dinkelbach`, the
// library's flow calls alone).
//
//   dsg_exact_bench [--graphs=NAME,NAME,...] [--rmat=PATH] [--file=NAME=PATH] [--no-boost] [benchmark flags]
//
// --graphs picks data-folder graphs (default: all of ground_truth.tsv);
// --rmat adds a graph file in the solvers' format (for instance
// `graph_gen rmat 22 8 1`), or in bin32 when its name ends in .bin;
// --file=NAME=PATH (repeatable) adds such a file under its own name;
// --no-boost skips the library's flows (they need about 40 bytes per arc
// of the network). Every flow's result is checked against the certificate
// before it is timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "boost_density_cut.h"
#include "certified_run.h"
#include "dense_core.h"
#include "density_certificate.h"
#include "density_cut.h"
#include "exact_search.h"
#include "fista_steps.h"
#include "input_formats.h"
#include "min_degree_peeling.h"
#include "parallel_peeling.h"
#include "parallel_core.h"
#include "serial_core.h"
#include "simple_graph.h"

namespace {

struct bench_graph {
    std::string name;
    adjacency_list lists;  // as read
    simple_graph graph;
    density_fraction optimum;
    std::vector<int32_t> core_number;
    peeling_outcome peel;  // its first set is where both whole-graph proofs start
    dense_core core;  // the ceil(optimum)-core
    std::vector<int32_t> ids;
    adjacency_list core_lists;
};

adjacency_list load(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    read_options options;
    options.threads = omp_get_max_threads();
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bin") == 0) options.format = input_format::bin32;
    loaded_graph input = load_graph(fd, options);
    ::close(fd);
    return adjacency_list_from(input.graph);
}

std::shared_ptr<bench_graph> prepare(const std::string& name, const std::string& path) {
    auto g = std::make_shared<bench_graph>();
    g->name = name;
    g->lists = load(path);
    g->graph = simple_graph_from(g->lists);
    const peeling_outcome peel = peel_min_degree(g->graph);
    const exact_outcome exact = prove_densest(extract_core(g->graph, peel.core_number, core_order_for(peel.best)),
                                              peel.best_set, peel.best_edges);
    g->optimum = exact.density;
    g->core_number = peel.core_number;
    g->peel = peel;
    g->core = extract_core(g->graph, peel.core_number, core_order_for(exact.density));
    g->ids = edge_ids(g->core.graph);
    g->core_lists = adjacency_list_from(g->core.graph);
    std::fprintf(stderr, "%s: n %lld m %lld, optimum %lld/%lld, %lld-core %lld vertices %lld edges, %lld rounds from %lld/%lld\n",
                 name.c_str(), static_cast<long long>(vertex_count(g->graph)),
                 static_cast<long long>(edge_count(g->graph)), static_cast<long long>(exact.density.num),
                 static_cast<long long>(exact.density.den), static_cast<long long>(g->core.k),
                 static_cast<long long>(vertex_count(g->core.graph)), static_cast<long long>(edge_count(g->core.graph)),
                 static_cast<long long>(exact.rounds), static_cast<long long>(peel.best.num),
                 static_cast<long long>(peel.best.den));
    return g;
}

// `iterations` FISTA iterations with densest's converging step from the
// greedy start on the core's lists (arc 2e at edge e's smaller endpoint),
// and each edge's share x[2e] of its smaller endpoint.
std::vector<double> fista_shares(const adjacency_list& lists, int64_t iterations, bool parallel) {
    const int64_t m = static_cast<int64_t>(lists.entries.size()) / 2;
    fista_state state = fista_prepare(lists, converging_learning_rate(lists),
                                      parallel ? parallel_initial_loads : serial_initial_loads);
    const iteration_core_function core = parallel ? parallel_iteration_core : serial_iteration_core;
    for (int64_t i = 0; i < iterations; ++i) state.t = core(lists, state).t_next;
    std::vector<double> shares(static_cast<size_t>(m));
    for (int64_t e = 0; e < m; ++e) shares[static_cast<size_t>(e)] = state.arcs[static_cast<size_t>(2 * e)].x;
    return shares;
}

void check(const bench_graph& g, const density_cut& cut, benchmark::State& state) {
    const std::string problem = certificate_problem(g.core.graph, g.ids, cut);
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    if (cut.excess != 0) state.SkipWithError("the optimum was not proved");
}

void register_graph(const std::shared_ptr<bench_graph>& g, bool with_boost) {
    const std::string prefix = g->name + "/";
    benchmark::RegisterBenchmark((prefix + "simple_graph").c_str(), [g](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(simple_graph_from(g->lists));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "peel").c_str(), [g](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(peel_min_degree(g->graph));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    // The peeling densest runs, on 1 thread and on all (OMP_NUM_THREADS).
    benchmark::RegisterBenchmark((prefix + "peel_levels").c_str(), [g](benchmark::State& state) {
        parallel_peeling_settings settings;
        settings.threads = static_cast<int>(state.range(0));
        parallel_peeling_outcome outcome;
        for (auto _ : state) benchmark::DoNotOptimize(outcome = peel_in_parallel(g->graph, settings));
        state.counters["levels"] = static_cast<double>(outcome.levels);
        state.counters["parallel_steps"] = static_cast<double>(outcome.parallel_steps);
        state.counters["tail_k"] = static_cast<double>(outcome.tail_k);
    })->Arg(1)->Arg(omp_get_max_threads())->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "extract_core").c_str(), [g](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(extract_core(g->graph, g->core_number, g->core.k));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "exact_search").c_str(), [g](benchmark::State& state) {
        for (auto _ : state) {
            const peeling_outcome peel = peel_min_degree(g->graph);
            benchmark::DoNotOptimize(prove_densest(extract_core(g->graph, peel.core_number, core_order_for(peel.best)),
                                                   peel.best_set, peel.best_edges));
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "proof").c_str(), [g](benchmark::State& state) {
        exact_outcome outcome;
        for (auto _ : state)
            outcome = prove_densest(extract_core(g->graph, g->core_number, core_order_for(g->peel.best)),
                                    g->peel.best_set, g->peel.best_edges);
        if (!outcome.proved || outcome.density.num != g->optimum.num || outcome.density.den != g->optimum.den)
            state.SkipWithError("the proof did not reach the optimum");
        state.counters["rounds"] = static_cast<double>(outcome.rounds);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "split_cold").c_str(), [g](benchmark::State& state) {
        density_cut cut;
        for (auto _ : state)
            cut = cut_at(g->core.graph, g->ids, g->optimum.num, g->optimum.den,
                         even_holdings(g->core.graph, g->optimum.den));
        check(*g, cut, state);
        state.counters["pushes"] = static_cast<double>(cut.pushes);
        state.counters["relabels"] = static_cast<double>(cut.relabels);
        state.counters["updates"] = static_cast<double>(cut.global_updates);
    })->Unit(benchmark::kMillisecond);
    for (const int iterations : {10, 50, 200}) {
        const std::string fista_name = prefix + "fista" + std::to_string(iterations);
        // Threads only on cores large enough to pay for them.
        const bool parallel = edge_count(g->core.graph) >= 200000;
        benchmark::RegisterBenchmark(fista_name.c_str(), [g, iterations, parallel](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(fista_shares(g->core_lists, iterations, parallel));
        })->Unit(benchmark::kMillisecond);
        const std::string warm_name = prefix + "split_warm" + std::to_string(iterations);
        benchmark::RegisterBenchmark(warm_name.c_str(), [g, iterations, parallel](benchmark::State& state) {
            const std::vector<double> shares = fista_shares(g->core_lists, iterations, parallel);
            density_cut cut;
            for (auto _ : state)
                cut = cut_at(g->core.graph, g->ids, g->optimum.num, g->optimum.den,
                             holdings_from_shares(shares, g->optimum.den));
            check(*g, cut, state);
            state.counters["pushes"] = static_cast<double>(cut.pushes);
            state.counters["relabels"] = static_cast<double>(cut.relabels);
            state.counters["updates"] = static_cast<double>(cut.global_updates);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark((prefix + "certificate").c_str(), [g](benchmark::State& state) {
        const density_cut cut = cut_at(g->core.graph, g->ids, g->optimum.num, g->optimum.den,
                                       even_holdings(g->core.graph, g->optimum.den));
        for (auto _ : state) benchmark::DoNotOptimize(certificate_problem(g->core.graph, g->ids, cut));
    })->Unit(benchmark::kMillisecond);
    if (!with_boost) return;
    benchmark::RegisterBenchmark((prefix + "boost_whole_dinkelbach").c_str(), [g](benchmark::State& state) {
        int64_t rounds = 0;
        for (auto _ : state) {
            double seconds = 0.0;
            rounds = 0;
            density_fraction rho = g->peel.best;
            for (;;) {
                const boost_cut cut = boost_density_cut(g->graph, rho.num, rho.den, boost_flow::push_relabel);
                seconds += cut.flow_seconds;
                ++rounds;
                if (cut.flow == 2 * edge_count(g->graph) * rho.den || cut.side.empty()) break;
                rho = reduced(edges_within(g->graph, cut.side), static_cast<int64_t>(cut.side.size()));
            }
            state.SetIterationTime(seconds);
            if (rho.num != g->optimum.num || rho.den != g->optimum.den)
                state.SkipWithError("the library's rounds did not reach the optimum");
        }
        state.counters["rounds"] = static_cast<double>(rounds);
    })->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const boost_flow algorithm : {boost_flow::push_relabel, boost_flow::boykov_kolmogorov}) {
        const std::string name =
            prefix + (algorithm == boost_flow::push_relabel ? "boost_push_relabel" : "boost_boykov_kolmogorov");
        benchmark::RegisterBenchmark(name.c_str(), [g, algorithm](benchmark::State& state) {
            for (auto _ : state) {
                const boost_cut cut = boost_density_cut(g->core.graph, g->optimum.num, g->optimum.den, algorithm);
                state.SetIterationTime(cut.flow_seconds);
                if (cut.flow != 2 * edge_count(g->core.graph) * g->optimum.den)
                    state.SkipWithError("the library's flow does not prove the optimum");
            }
        })->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

std::vector<std::string> data_graph_names() {
    std::vector<std::string> names;
    std::ifstream in(std::string(DSG_SHARED_DATA_DIR) + "/ground_truth.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) names.push_back(line.substr(0, line.find('\t')));
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    std::string rmat;
    std::vector<std::pair<std::string, std::string>> files;
    bool with_boost = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--graphs=", 0) == 0) {
            std::stringstream list(arg.substr(9));
            std::string name;
            while (std::getline(list, name, ',')) names.push_back(name);
        } else if (arg.rfind("--rmat=", 0) == 0) {
            rmat = arg.substr(7);
        } else if (arg.rfind("--file=", 0) == 0 && arg.find('=', 7) != std::string::npos) {
            const size_t equals = arg.find('=', 7);
            files.emplace_back(arg.substr(7, equals - 7), arg.substr(equals + 1));
        } else if (arg == "--no-boost") {
            with_boost = false;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (names.empty() && rmat.empty() && files.empty()) names = data_graph_names();
    benchmark::Initialize(&argc, argv);
    try {
        for (const std::string& name : names)
            register_graph(prepare(name, std::string(DSG_SHARED_DATA_DIR) + "/" + name + ".txt"), with_boost);
        if (!rmat.empty()) register_graph(prepare("rmat", rmat), with_boost);
        for (const auto& [name, path] : files) register_graph(prepare(name, path), with_boost);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dsg_exact_bench: %s\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
