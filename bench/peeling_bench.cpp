// Times densest's peeling (peel_in_parallel, as the exact run calls it) on
// one graph at several thread counts, the counts taking turns run by run so
// that a change of load hits them all alike. Every run's outcome is
// compared with the first one's (core numbers, core sizes, first set); with
// --min-degree the minimum-degree peeling on one thread is timed in the same
// turns and its core numbers compared too. Prints the median, fastest and
// slowest run of each, the ratio of the 1-thread median to each median, and
// the load average and core count before and after.
//
//   peeling_bench FILE [--threads 1,4,8,15] [--repeat 5] [--format NAME] [--min-degree]
//                 [--parallel-step N] [--scan-step N] [--own-stack N] [--hub-degree N]
//                 [--hub-table-bits N] [--bound-floor N] [--serial-arcs N]
// (the limits of parallel_peeling_settings; the peeling's defaults unless given)
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "input_formats.h"
#include "min_degree_peeling.h"
#include "parallel_peeling.h"

namespace {

// Takes the first three fields of /proc/loadavg as text, since they are only printed. If the file
// cannot be read the strings stay empty and the result is just two spaces.
std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Takes its argument by value because sorting reorders it, so the caller's times stay in run
// order. An even count gives the mean of the two middle values: 1, 2, 4, 9 gives h = 2 and (2 + 4)
// / 2 = 3. The vector must not be empty; main ensures this by running each column at least once.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : (v[h - 1] + v[h]) / 2.0;
}

// Full comparison, used when the run being checked came from peel_in_parallel. A minimum-degree
// run is held only to the core numbers and core_vertices, by the test in main.
bool same_outcome(const peeling_outcome& a, const peeling_outcome& b) {
    return a.core_number == b.core_number && a.core_vertices == b.core_vertices && a.core_edges == b.core_edges &&
           a.best_set == b.best_set && a.best_edges == b.best_edges && a.max_core == b.max_core;
}

// One contender in the turns and one row of the printed table; seconds gains one entry per repeat.
struct column {
    std::string name;
    int threads = 0;  // 0: the minimum-degree peeling
    std::vector<double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peeling_bench FILE [--threads 1,4,8,15] [--repeat 5] [--format NAME] [--min-degree] "
                     "[--parallel-step N] [--scan-step N] [--own-stack N] [--hub-degree N] [--hub-table-bits N] [--bound-floor N] [--serial-arcs N]\n");
        return 2;
    }
    std::vector<int> thread_counts = {1, 4, 8, 15};
    int repeat = 5;
    bool min_degree = false;
    parallel_peeling_settings tuned;  // the peeling's defaults but for the limits given
    // Maps each flag to a setter that writes through a reference into tuned, so tuned has to
    // outlive this table. The argument loop looks flags up here by exact name, so a new limit
    // needs only a new entry.
    const std::vector<std::pair<std::string, std::function<void(long long)>>> limits = {
        {"--parallel-step", [&](long long v) { tuned.parallel_step = v; }},
        {"--scan-step", [&](long long v) { tuned.scan_step = v; }},
        {"--own-stack", [&](long long v) { tuned.own_stack = static_cast<int>(v); }},
        {"--hub-degree", [&](long long v) { tuned.hub_degree = v; }},
        {"--hub-table-bits", [&](long long v) { tuned.hub_table_bits = static_cast<int>(v); }},
        {"--bound-floor", [&](long long v) { tuned.bound_floor = v; }},
        {"--serial-arcs", [&](long long v) { tuned.serial_arcs = v; }},
    };
    read_options options;
    // Loading uses every online core whatever --threads says, because reading the graph is not
    // timed.
    options.threads = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    // Starts at 2 because argv[1] is the graph file. An option that takes a value is matched only
    // if another argument follows; given last without one, it falls through to the
    // unknown-argument error.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--threads" && i + 1 < argc) {
            // The given list replaces the defaults instead of adding to them: "1,8" leaves exactly
            // 1 and 8.
            thread_counts.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) thread_counts.push_back(std::atoi(item.c_str()));
        } else if (arg == "--repeat" && i + 1 < argc) {
            // atoi turns text that is not a number into 0, which is raised to 1 here so that the
            // median and the extremes always have a run to work on.
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--format" && i + 1 < argc) {
            if (!parse_format_name(argv[++i], options.format)) {
                std::fprintf(stderr, "peeling_bench: unknown format %s\n", argv[i]);
                return 2;
            }
        } else if (const auto limit = std::find_if(limits.begin(), limits.end(),
                                                   [&](const auto& option) { return option.first == arg; });
                   limit != limits.end() && i + 1 < argc) {
            limit->second(std::atoll(argv[++i]));
        } else if (arg == "--min-degree") {
            min_degree = true;
        } else {
            std::fprintf(stderr, "peeling_bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    loaded_graph input;
    try {
        input = load_graph(fd, options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peeling_bench: %s\n", error.what());
        return 1;
    }
    ::close(fd);
    // A reference into input, which must therefore live until the last run; every run peels this
    // same graph.
    const simple_graph& graph = input.graph;
    std::printf("graph %s: n %lld, m %lld; %ld cores online; load average before: %s\n", argv[1],
                static_cast<long long>(input.n), static_cast<long long>(input.m), sysconf(_SC_NPROCESSORS_ONLN),
                load_average().c_str());

    std::vector<column> columns;
    for (const int t : thread_counts) columns.push_back({std::to_string(t) + " threads", t, {}});
    if (min_degree) columns.push_back({"minimum degree", 0, {}});
    peeling_outcome reference;
    // Holds the level and step counts of the run that became the reference, for the summary line.
    parallel_peeling_outcome shape;
    bool have_reference = false;
    bool all_same = true;
    for (int r = 0; r < repeat; ++r) {
        for (size_t c = 0; c < columns.size(); ++c) {
            // Shifts the starting column by one each repeat: with 4 columns, the second repeat
            // runs 1, 2, 3, 0. No column is thus always first or always last in a turn.
            column& col = columns[(c + static_cast<size_t>(r)) % columns.size()];
            const auto start = std::chrono::steady_clock::now();
            peeling_outcome got;
            if (col.threads == 0) {
                got = peel_min_degree(graph);
            } else {
                parallel_peeling_settings settings = tuned;
                settings.threads = col.threads;
                omp_set_num_threads(col.threads);
                parallel_peeling_outcome outcome = peel_in_parallel(graph, settings);
                // Moving avoids copying the arrays inside the timed span; the counters stay
                // readable in outcome.
                got = std::move(outcome.peel);
                if (!have_reference) shape = outcome;
            }
            col.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!have_reference) {
                // The first run has nothing to be compared with, so it becomes the reference for
                // all later ones.
                reference = std::move(got);
                have_reference = true;
            } else if (col.threads == 0 ? got.core_number != reference.core_number || got.core_vertices != reference.core_vertices
                                        : !same_outcome(got, reference)) {
                std::printf("DIFFERENT outcome: %s, run %d\n", col.name.c_str(), r + 1);
                // A mismatch does not stop the benchmark: the remaining runs are still timed, and
                // the exit status becomes 1.
                all_same = false;
            }
        }
    }
    std::printf("first set %lld/%zu, max core %d; levels %lld, stages %lld, tail k %lld (1 thread: %lld steps)\n",
                static_cast<long long>(reference.best_edges), reference.best_set.size(), reference.max_core,
                static_cast<long long>(shape.levels), static_cast<long long>(shape.stages),
                static_cast<long long>(shape.tail_k), static_cast<long long>(shape.serial_steps + shape.parallel_steps));
    // Stays 0 when no column ran on 1 thread, and the ratio is then printed as 0.00x instead of
    // being computed.
    double one = 0.0;
    for (const column& col : columns)
        if (col.threads == 1) one = median(col.seconds);
    std::printf("%-16s %10s %10s %10s %12s\n", "peeling", "median s", "fastest", "slowest", "1 thread /");
    for (const column& col : columns) {
        const double m = median(col.seconds);
        // The last figure is a speedup over 1 thread: medians of 8 s on 1 thread and 2 s here
        // print 4.00x.
        std::printf("%-16s %10.4f %10.4f %10.4f %11.2fx\n", col.name.c_str(), m,
                    *std::min_element(col.seconds.begin(), col.seconds.end()),
                    *std::max_element(col.seconds.begin(), col.seconds.end()), one > 0 ? one / m : 0.0);
    }
    std::printf("%d runs each, interleaved; outcomes %s; load average after: %s\n", repeat,
                all_same ? "identical" : "DIFFERENT", load_average().c_str());
    return all_same ? 0 : 1;
}
