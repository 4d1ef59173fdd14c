// Micro-benchmarks of the hot paths. Each fast function runs beside its
// straightforward variant from tests/reference on the same data, so every
// speed-up is the ratio of two medians of one run; a summary table of the
// ratios is printed at the end.
//
// The graph is an R-MAT graph (a = 0.57, b = 0.19, c = 0.19) written by
// graph_gen once into a cache file and read back by both readers:
//   --scale=S        2^S vertices (default 16, or DSG_BENCH_SCALE)
//   --edge_factor=F  F * 2^S edges (default 8, or DSG_BENCH_EDGE_FACTOR)
//   --graph=PATH     the cache file (default under DSG_BENCH_GRAPH_DIR, or
//                    DSG_BENCH_GRAPH); an existing file is used as it is
// Every other flag goes to Google Benchmark, e.g.
//   dsg_micro_bench --scale=20 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Before a pair is timed, the two variants are run once on the same input
// and their results compared bit for bit; a pair that disagrees is skipped
// with an error instead of being timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fista_steps.h"
#include "frankwolfe_steps.h"
#include "parallel_core.h"
#include "reader.h"
#include "report.h"
#include "serial_core.h"
#include "straightforward.h"
#include "straightforward_openmp.h"
#include "utilities.h"

namespace {

// ---------------------------------------------------------------------------
// Settings and the cached graph file

struct bench_settings {
    // The two sizes only reach graph_gen and the default cache file's name. When graph_path names
    // an existing file, they have no effect on the graph that is timed.
    int scale = 16;
    int edge_factor = 8;
    std::string graph_path;  // empty: the default cache file for scale and edge factor
};

// Filled by parse_settings at the start of main and read later through cache_path and
// generate_graph, so nothing may ask for the graph before the flags are parsed.
bench_settings settings;

// Accepts the text only if strtol consumes all of it: an empty text fails on end == text, and
// "16x" fails on the leftover character. A number too large for long comes back as LONG_MAX, which
// the upper bound of 31 rejects. A bad value ends the program with status 2.
int positive_setting(const char* text, const char* what) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 31) {
        std::fprintf(stderr, "dsg_micro_bench: %s must be an integer from 1 to 31, not '%s'\n", what, text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

// Takes this program's own flags out of argv, leaving Google Benchmark's.
void parse_settings(int& argc, char** argv) {
    // The environment is read before the flags, so a flag overrides the variable of the same
    // setting.
    if (const char* s = std::getenv("DSG_BENCH_SCALE")) settings.scale = positive_setting(s, "DSG_BENCH_SCALE");
    if (const char* s = std::getenv("DSG_BENCH_EDGE_FACTOR"))
        settings.edge_factor = positive_setting(s, "DSG_BENCH_EDGE_FACTOR");
    if (const char* s = std::getenv("DSG_BENCH_GRAPH")) settings.graph_path = s;
    // Compacts argv in place: index 0 keeps the program name, and kept never passes i, so no
    // argument is overwritten before it has been looked at.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--scale=", 0) == 0) {
            // Skips the 8 characters of "--scale=" and hands over the rest as a C string inside
            // argv.
            settings.scale = positive_setting(argv[i] + 8, "--scale");
        } else if (arg.rfind("--edge_factor=", 0) == 0) {
            settings.edge_factor = positive_setting(argv[i] + 14, "--edge_factor");
        } else if (arg.rfind("--graph=", 0) == 0) {
            settings.graph_path = arg.substr(8);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Keeps argv null-terminated at its new length. The slot exists because argc can only have
    // shrunk.
    argv[argc] = nullptr;
}

// The default name carries both sizes, so each pair of settings has its own cache file: scale 16
// and edge factor 8 give rmat-s16-e8.txt. An explicit path is returned unchanged.
std::string cache_path() {
    if (!settings.graph_path.empty()) return settings.graph_path;
    return std::string(DSG_BENCH_GRAPH_DIR) + "/rmat-s" + std::to_string(settings.scale) + "-e" +
           std::to_string(settings.edge_factor) + ".txt";
}

// Only a regular file counts, reached through symbolic links if need be; a directory or a device
// of that name is treated as absent.
bool file_exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Runs graph_gen rmat SCALE EDGE_FACTOR into a temporary file and renames
// it into place, so an interrupted run never leaves a truncated cache file.
void generate_graph(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A bare file name, or a file directly under the root, has no folder to create. The result of
    // mkdir is not looked at: usually the folder is already there, and if it really cannot be
    // made, the child's open fails and the failure is raised below.
    if (slash != std::string::npos && slash > 0)
        ::mkdir(path.substr(0, slash).c_str(), 0755);  // one level, as the default cache folder needs
    // The temporary file sits next to the final one, so the rename stays within one file system,
    // where it replaces the name in a single step.
    const std::string temporary = path + ".partial";
    const std::string scale = std::to_string(settings.scale);
    const std::string edge_factor = std::to_string(settings.edge_factor);
    std::fprintf(stderr, "dsg_micro_bench: generating %s (graph_gen rmat %s %s)\n", path.c_str(), scale.c_str(),
                 edge_factor.c_str());
    // The argument strings are built before the fork, which leaves the child only system calls to
    // make between fork and exec.
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // O_TRUNC discards whatever an earlier interrupted run left under the temporary name.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The graph is graph_gen's standard output, hence the dup2. The child leaves by _exit, not
        // exit, so that it neither flushes stdio buffers copied from the parent nor runs the
        // parent's exit handlers. 127 is the shell's status for a command that could not be run.
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(127);
        ::execl(DSG_GRAPH_GEN, DSG_GRAPH_GEN, "rmat", scale.c_str(), edge_factor.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait before the child has ended; only that case is retried.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal counts as a failure too. The exception comes before the rename,
    // so the incomplete output never gets the cache file's name.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("graph_gen failed for " + path);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename " + temporary);
}

// ---------------------------------------------------------------------------
// Shared data, built on first use (outside every timed region)

struct bench_graph {
    std::string path;
    // Size of the text file, from which the read benchmarks derive their bytes per second.
    int64_t file_bytes = 0;
    int64_t n = 0;
    int64_t m = 0;
    adjacency_list graph;          // from read_graph_input
    straightforward::graph lists;  // from straightforward::read_input
    bool readers_agree = false;
};

// Builds the data on the first call and returns the same object afterwards. If the lambda throws,
// the static stays uninitialised and the next call tries again. Benchmarks call this before their
// timing loop, so generating and loading the graph is not measured.
const bench_graph& the_graph() {
    static const std::unique_ptr<bench_graph> data = [] {
        auto g = std::make_unique<bench_graph>();
        g->path = cache_path();
        if (!file_exists(g->path)) generate_graph(g->path);
        struct stat info;
        ::stat(g->path.c_str(), &info);
        g->file_bytes = static_cast<int64_t>(info.st_size);

        const int fd = ::open(g->path.c_str(), O_RDONLY);
        if (fd < 0) throw std::runtime_error("cannot open " + g->path);
        // An output argument that read_graph_input requires; its content is not used here.
        std::vector<double> reference;
        graph_input fast = read_graph_input(fd, reference);
        ::close(fd);
        g->n = fast.n;
        g->m = fast.m;
        g->graph = std::move(fast.graph);

        std::ifstream in(g->path);
        straightforward::input plain = straightforward::read_input(in);
        g->lists = std::move(plain.lists);
        // The two readers store the graph differently, so the plain lists are converted to the
        // offsets and entries layout, where vectors can be compared directly.
        const adjacency_list converted = straightforward::to_adjacency_list(g->lists);
        // A mismatch is recorded here, not thrown. The two read benchmarks look at this flag; the
        // other pairs compare their own results.
        g->readers_agree = plain.n == g->n && plain.m == g->m && converted.offsets == g->graph.offsets &&
                           converted.entries == g->graph.entries;
        std::fprintf(stderr, "dsg_micro_bench: %s: n = %lld, m = %lld, %.1f MB\n", g->path.c_str(),
                     static_cast<long long>(g->n), static_cast<long long>(g->m),
                     static_cast<double>(g->file_bytes) / 1e6);
        return g;
    }();
    return *data;
}

// Compares representations, not values: 0.0 and -0.0 differ here although == calls them equal, and
// two NaNs with the same bits match although == says they differ. The empty case is handled first
// because data() may then be null, which memcmp must not be given.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The starting states of the two FISTA variants, copied by each benchmark.
struct fista_starts {
    fista_state fast;
    straightforward::fista_vectors plain;
};

// Both variants start from the same graph, each in its own layout. Iterations change their state
// in place, so users copy the member they need; that is why the reference is const.
const fista_starts& the_fista_starts() {
    static const std::unique_ptr<fista_starts> data = [] {
        const bench_graph& g = the_graph();
        auto s = std::make_unique<fista_starts>();
        s->fast = fista_setup(g.graph, serial_initial_loads);
        s->plain = straightforward::fista_start(g.lists, g.n, g.m);
        return s;
    }();
    return *data;
}

// What the evaluations see in a run: the loads of y after a few FISTA
// iterations scaled by the iteration number k, and x in [0, 1].
struct evaluation_inputs {
    // Serves both as the number of iterations run and as the factor on the loads, and is passed to
    // the evaluations as their iteration number, so the three must stay the same value.
    int64_t k = 3;
    std::vector<double> scaled_loads;
    std::vector<double> x;
};

const evaluation_inputs& the_evaluation_inputs() {
    static const std::unique_ptr<evaluation_inputs> data = [] {
        const bench_graph& g = the_graph();
        auto e = std::make_unique<evaluation_inputs>();
        // Works on a copy, which leaves the shared starting state as the benchmarks expect it.
        fista_state state = the_fista_starts().fast;
        for (int64_t i = 1; i <= e->k; ++i) state.t = serial_iteration_core(g.graph, state).t_next;
        e->scaled_loads = state.loads;
        // The evaluations receive loads multiplied by k: with k = 3, a load of 0.5 is stored as
        // 1.5. The load-vector benchmarks undo this with the factor 1 / k.
        for (double& load : e->scaled_loads) load = load * static_cast<double>(e->k);
        e->x.resize(state.arcs.size());
        for (size_t a = 0; a < state.arcs.size(); ++a) e->x[a] = state.arcs[a].x;
        return e;
    }();
    return *data;
}

// One agreement check per pair, run once and remembered.
bool checked(const std::string& name, const std::function<bool()>& check) {
    // Google Benchmark may call one benchmark function several times while it settles on an
    // iteration count, and both halves of a pair use the same name. The map makes all those calls
    // share one verdict, a failed one included. It has no lock, as no benchmark here is registered
    // with several benchmark threads.
    static std::map<std::string, bool> results;
    const auto found = results.find(name);
    if (found != results.end()) return found->second;
    const bool ok = check();
    if (!ok) std::fprintf(stderr, "dsg_micro_bench: %s: fast and straightforward results differ\n", name.c_str());
    results[name] = ok;
    return ok;
}

// Marks the benchmark as failed, untimed, when the pair disagrees.
bool agreement(benchmark::State& state, const std::string& name, const std::function<bool()>& check) {
    // On false the caller has to return at once, before its timing loop.
    if (checked(name, check)) return true;
    state.SkipWithError("fast and straightforward results differ: not timed");
    return false;
}

// The processor count, unlike omp_get_max_threads, is not changed by the omp_set_num_threads calls
// of the benchmarks below.
int all_threads() { return omp_get_num_procs(); }

// ---------------------------------------------------------------------------
// The benchmarks

void read_fast(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "read", [&] { return g.readers_agree; })) return;
    for (auto _ : state) {
        // Opening and closing the file are part of the timed work, here as in the straightforward
        // variant, which opens its stream inside the loop.
        const int fd = ::open(g.path.c_str(), O_RDONLY);
        std::vector<double> reference;
        graph_input input = read_graph_input(fd, reference);
        ::close(fd);
        benchmark::DoNotOptimize(input.graph.entries.data());
        state.PauseTiming();  // releasing the graph is not part of reading
        input = graph_input();
        state.ResumeTiming();
    }
    // The rate is in bytes of graph text: every iteration reads the whole file once.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g.file_bytes);
}

void read_straightforward(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "read", [&] { return g.readers_agree; })) return;
    for (auto _ : state) {
        std::ifstream in(g.path);
        straightforward::input input = straightforward::read_input(in);
        benchmark::DoNotOptimize(input.lists.data());
        state.PauseTiming();
        input = straightforward::input();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g.file_bytes);
}

bool get_initial_agrees() {
    const bench_graph& g = the_graph();
    return same_bits(get_initial(g.graph, g.n, g.m), straightforward::get_initial(g.lists, g.n, g.m));
}

void get_initial_fast(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "get_initial", get_initial_agrees)) return;
    // The returned temporary is destroyed at the end of this expression, so each iteration also
    // pays for releasing the result. The straightforward variant is timed the same way.
    for (auto _ : state) benchmark::DoNotOptimize(get_initial(g.graph, g.n, g.m).data());
}

void get_initial_straightforward(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "get_initial", get_initial_agrees)) return;
    for (auto _ : state) benchmark::DoNotOptimize(straightforward::get_initial(g.lists, g.n, g.m).data());
}

bool current_density_agrees() {
    const bench_graph& g = the_graph();
    const evaluation_inputs& e = the_evaluation_inputs();
    return same_bits(current_density(g.graph, e.scaled_loads, e.x, g.n, g.m, e.k),
                     straightforward::current_density(g.lists, e.scaled_loads, e.x, g.n, g.m, e.k));
}

void current_density_fast(benchmark::State& state) {
    const bench_graph& g = the_graph();
    // Fetched before the loop, because the first call runs several FISTA iterations to make these
    // inputs.
    const evaluation_inputs& e = the_evaluation_inputs();
    if (!agreement(state, "current_density", current_density_agrees)) return;
    for (auto _ : state) benchmark::DoNotOptimize(current_density(g.graph, e.scaled_loads, e.x, g.n, g.m, e.k));
}

void current_density_straightforward(benchmark::State& state) {
    const bench_graph& g = the_graph();
    const evaluation_inputs& e = the_evaluation_inputs();
    if (!agreement(state, "current_density", current_density_agrees)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(straightforward::current_density(g.lists, e.scaled_loads, e.x, g.n, g.m, e.k));
}

bool sorting_agrees() {
    const bench_graph& g = the_graph();
    const evaluation_inputs& e = the_evaluation_inputs();
    // This evaluation works from the loads alone; it takes neither x nor the iteration number.
    return same_bits(current_density_sorting(g.graph, e.scaled_loads, g.n, g.m),
                     straightforward::current_density_sorting(g.lists, e.scaled_loads, g.n, g.m));
}

void sorting_fast(benchmark::State& state) {
    const bench_graph& g = the_graph();
    const evaluation_inputs& e = the_evaluation_inputs();
    if (!agreement(state, "current_density_sorting", sorting_agrees)) return;
    for (auto _ : state) benchmark::DoNotOptimize(current_density_sorting(g.graph, e.scaled_loads, g.n, g.m));
}

void sorting_straightforward(benchmark::State& state) {
    const bench_graph& g = the_graph();
    const evaluation_inputs& e = the_evaluation_inputs();
    if (!agreement(state, "current_density_sorting", sorting_agrees)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(straightforward::current_density_sorting(g.lists, e.scaled_loads, g.n, g.m));
}

// x, y and the loads of the fast record layout, as separate vectors.
struct fista_values {
    std::vector<double> x, x_prev, y, loads;
};

// Splits the arc records into one vector per field, in arc order, which is the order the
// straightforward vectors are compared in.
fista_values values_of(const fista_state& s) {
    fista_values v;
    for (const arc_record& r : s.arcs) {
        v.x.push_back(r.x);
        v.x_prev.push_back(r.x_prev);
        v.y.push_back(r.y);
    }
    v.loads = s.loads;
    return v;
}

bool same_fista_values(const fista_state& fast, const straightforward::fista_vectors& plain) {
    const fista_values v = values_of(fast);
    return same_bits(v.x, plain.x) && same_bits(v.x_prev, plain.x_prev) && same_bits(v.y, plain.y) &&
           same_bits(v.loads, plain.loads) && same_bits(fast.t, plain.t);
}

// More than one, so that later iterations run on x, x_prev, y and t produced by earlier ones and
// not just on the starting values.
constexpr int checked_iterations = 3;

bool serial_core_agrees() {
    const bench_graph& g = the_graph();
    fista_state fast = the_fista_starts().fast;
    straightforward::fista_vectors plain = the_fista_starts().plain;
    for (int i = 0; i < checked_iterations; ++i) {
        // The core updates the arcs and loads in place but only returns the next t; the caller
        // must store it, or the following iteration would use a stale one. The straightforward
        // version keeps its own t.
        fast.t = serial_iteration_core(g.graph, fast).t_next;
        straightforward::fista_iteration(g.lists, plain, false);
    }
    return same_fista_values(fast, plain);
}

bool parallel_core_agrees() {
    const bench_graph& g = the_graph();
    // The comparison runs with all threads whatever count is about to be timed. This changes
    // OpenMP's setting for the whole program, so callers choose their own count afterwards.
    omp_set_num_threads(all_threads());
    fista_state fast = the_fista_starts().fast;
    straightforward::fista_vectors plain = the_fista_starts().plain;
    for (int i = 0; i < checked_iterations; ++i) {
        fast.t = parallel_iteration_core(g.graph, fast).t_next;
        straightforward_openmp::fista_iteration(g.lists, plain);
    }
    return same_fista_values(fast, plain);
}

void serial_core_fast(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "fista_serial_core", serial_core_agrees)) return;
    fista_state s = the_fista_starts().fast;
    // The state is not reset between iterations: the loop times successive FISTA steps, and the
    // copy of the starting state stays outside.
    for (auto _ : state) s.t = serial_iteration_core(g.graph, s).t_next;
}

void serial_core_straightforward(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "fista_serial_core", serial_core_agrees)) return;
    straightforward::fista_vectors v = the_fista_starts().plain;
    for (auto _ : state) straightforward::fista_iteration(g.lists, v, false);
}

void parallel_core_fast(benchmark::State& state, int threads) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "fista_parallel_core", parallel_core_agrees)) return;
    // Has to follow the agreement check, which sets the thread count to all cores when it actually
    // runs.
    omp_set_num_threads(threads);
    fista_state s = the_fista_starts().fast;
    for (auto _ : state) s.t = parallel_iteration_core(g.graph, s).t_next;
    state.counters["threads"] = threads;
}

void parallel_core_straightforward(benchmark::State& state, int threads) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "fista_parallel_core", parallel_core_agrees)) return;
    omp_set_num_threads(threads);
    straightforward::fista_vectors v = the_fista_starts().plain;
    for (auto _ : state) straightforward_openmp::fista_iteration(g.lists, v);
    state.counters["threads"] = threads;
}

bool frankwolfe_core_agrees() {
    const bench_graph& g = the_graph();
    frankwolfe_state fast = frankwolfe_setup(g.graph);
    straightforward::frankwolfe_vectors plain = straightforward::frankwolfe_start(g.lists, g.n, g.m);
    // Frank-Wolfe takes the iteration number as an argument, counted from 1; the timed loops below
    // count the same way.
    for (int64_t i = 1; i <= checked_iterations; ++i) {
        frankwolfe_iteration_core(g.graph, fast, i);
        straightforward::frankwolfe_iteration(g.lists, plain, i);
    }
    return same_bits(fast.x, plain.x) && same_bits(fast.direction, plain.s) && same_bits(fast.load_sum, plain.load_sum);
}

void frankwolfe_core_fast(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "frankwolfe_core", frankwolfe_core_agrees)) return;
    frankwolfe_state s = frankwolfe_setup(g.graph);
    int64_t i = 1;
    for (auto _ : state) frankwolfe_iteration_core(g.graph, s, i++);
}

void frankwolfe_core_straightforward(benchmark::State& state) {
    const bench_graph& g = the_graph();
    if (!agreement(state, "frankwolfe_core", frankwolfe_core_agrees)) return;
    straightforward::frankwolfe_vectors v = straightforward::frankwolfe_start(g.lists, g.n, g.m);
    long long i = 1;
    for (auto _ : state) straightforward::frankwolfe_iteration(g.lists, v, i++);
}

// Opened by main before any benchmark runs. load_vector_agrees redirects the report for a moment
// and then points it back here.
int dev_null = -1;  // the report lines of the fast code go here

// The fast writer only writes to the report descriptor, so its line is caught in a temporary file,
// read back and compared as text with what the straightforward writer puts into a string stream.
bool load_vector_agrees() {
    const evaluation_inputs& e = the_evaluation_inputs();
    const double factor = 1.0 / static_cast<double>(e.k);
    // mkstemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/dsg_bench_line_XXXXXX";
    const int fd = ::mkstemp(name);
    // Without a temporary file the pair counts as not agreeing and is not timed.
    if (fd < 0) return false;
    ::unlink(name);
    // The file's name is already removed, so the file itself vanishes once the descriptor is
    // closed, whichever way the comparison ends.
    set_report_descriptor(fd);
    write_load_vector_line(e.scaled_loads, factor);
    // Restored before the descriptor is closed, so that no later report line goes to a closed
    // descriptor.
    set_report_descriptor(dev_null);
    std::string fast;
    char buffer[1 << 16];
    ::lseek(fd, 0, SEEK_SET);
    // Writing left the shared file offset at the end; only after the seek back to 0 does this loop
    // see the text. It stops at end of file or on a read error.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) fast.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    std::ostringstream plain;
    straightforward::write_load_vector(plain, e.scaled_loads, factor);
    return fast == plain.str();
}

void load_vector_fast(benchmark::State& state) {
    const evaluation_inputs& e = the_evaluation_inputs();
    if (!agreement(state, "load_vector_line", load_vector_agrees)) return;
    const double factor = 1.0 / static_cast<double>(e.k);
    for (auto _ : state) write_load_vector_line(e.scaled_loads, factor);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(e.scaled_loads.size()));
}

void load_vector_straightforward(benchmark::State& state) {
    const evaluation_inputs& e = the_evaluation_inputs();
    if (!agreement(state, "load_vector_line", load_vector_agrees)) return;
    const double factor = 1.0 / static_cast<double>(e.k);
    // Both variants write to the null device, so the pair compares formatting and write calls, not
    // a disk.
    std::ofstream out("/dev/null");
    for (auto _ : state) straightforward::write_load_vector(out, e.scaled_loads, factor);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(e.scaled_loads.size()));
}

// ---------------------------------------------------------------------------
// The summary of ratios

double to_ms(double value, benchmark::TimeUnit unit) {
    // Rows may be reported in different units, while the table needs one: 2500000 ns and 2500 us
    // both become 2.5 ms.
    switch (unit) {
        case benchmark::kNanosecond: return value / 1e6;
        case benchmark::kMicrosecond: return value / 1e3;
        case benchmark::kMillisecond: return value;
        case benchmark::kSecond: return value * 1e3;
    }
    return value;
}

// One line of the final table. The two names must equal the registered benchmark names exactly, or
// the row finds no times and is left out.
struct ratio_row {
    std::string label;
    std::string slow;  // benchmark name of the baseline
    std::string fast;
    // Decides only between "met" and "NOT MET" in the table; the program's exit status does not
    // depend on it.
    double floor;      // 0: no floor
};

// The console output of Google Benchmark, then one table of speed-ups from
// the medians (or the single runs, without repetitions) of this run.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    ratio_reporter(OutputOptions options, std::vector<ratio_row> rows)
        : benchmark::ConsoleReporter(options), rows_(std::move(rows)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A pair skipped for disagreement has no meaningful time. Leaving it out of times_
            // also drops its row from the table.
            if (run.error_occurred) continue;
            // With five repetitions, the five single runs carry repetitions = 5 and are ignored,
            // and the median aggregate is stored. Without repetitions there is no aggregate, so
            // the one run stands in for it.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // function_name is the name as registered, without suffixes such as "/real_time" that
            // the library appends for display, so it matches the names in the rows. The adjusted
            // time is per iteration, in the run's own unit.
            if (median || single) times_[run.run_name.function_name] = to_ms(run.GetAdjustedRealTime(), run.time_unit);
        }
    }

    void Finalize() override {
        benchmark::ConsoleReporter::Finalize();
        // With nothing timed there is no table, and the graph is not loaded merely for its
        // heading.
        if (times_.empty()) return;
        std::ostream& out = GetOutputStream();
        const bench_graph& g = the_graph();
        out << "\nSpeed-ups on " << g.path << " (n = " << g.n << ", m = " << g.m << "), "
            << "real time medians in ms, ratio = baseline / fast:\n";
        out << std::left << std::setw(44) << "pair" << std::right << std::setw(12) << "baseline" << std::setw(12)
            << "fast" << std::setw(9) << "ratio" << "  floor\n";
        for (const ratio_row& row : rows_) {
            const auto slow = times_.find(row.slow);
            const auto fast = times_.find(row.fast);
            // A benchmark filter or a skipped pair can leave one side without a time; a ratio
            // needs both.
            if (slow == times_.end() || fast == times_.end()) continue;
            const double ratio = slow->second / fast->second;
            out << std::left << std::setw(44) << row.label << std::right << std::fixed << std::setprecision(2)
                << std::setw(12) << slow->second << std::setw(12) << fast->second << std::setw(8) << ratio << "x";
            // The comparison uses the unrounded ratio: 4.996 against a floor of 5.0 prints as
            // 5.00x and is still NOT MET.
            if (row.floor > 0) {
                out << "  " << std::setprecision(1) << row.floor << "x " << (ratio >= row.floor ? "met" : "NOT MET");
            }
            out << "\n";
            // Takes back std::fixed so the stream is not left in that format; the next row sets it
            // again.
            out.unsetf(std::ios::floatfield);
        }
        out << std::flush;
    }

private:
    std::vector<ratio_row> rows_;
    // Milliseconds per iteration by registered benchmark name, collected in ReportRuns and read in
    // Finalize.
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    parse_settings(argc, argv);
    // Called before the first output through the C++ streams, as the standard requires for a
    // defined effect. From here on they no longer share buffering with stdio.
    std::ios_base::sync_with_stdio(false);
    dev_null = ::open("/dev/null", O_WRONLY);
    set_report_descriptor(dev_null);  // fista_setup prints its learning-rate line

    const int threads = all_threads();
    const std::string all = std::to_string(threads);
    std::vector<ratio_row> rows;
    // Registers both variants under one name stem and adds the matching row, so names and table
    // cannot drift apart. Real time is used because CPU time of the main thread would miss work
    // done by other threads.
    auto pair = [&rows](const std::string& name, void (*fast)(benchmark::State&),
                        void (*slow)(benchmark::State&), double floor) {
        benchmark::RegisterBenchmark((name + "/fast").c_str(), fast)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((name + "/straightforward").c_str(), slow)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        rows.push_back({name, name + "/straightforward", name + "/fast", floor});
    };
    pair("read", read_fast, read_straightforward, 5.0);
    pair("get_initial", get_initial_fast, get_initial_straightforward, 6.0);
    pair("current_density", current_density_fast, current_density_straightforward, 6.0);
    pair("current_density_sorting", sorting_fast, sorting_straightforward, 2.5);
    pair("fista_serial_core", serial_core_fast, serial_core_straightforward, 2.3);

    // Powers of two, then all cores but one (a core taken by another process
    // slows a region with a thread on every core), then all cores.
    std::vector<int> counts = {1};
    for (int t = 2; t < threads - 1; t *= 2) counts.push_back(t);
    if (threads > 2) counts.push_back(threads - 1);
    if (threads > 1) counts.push_back(threads);
    for (const int t : counts) {
        // The thread count is plain text in the name and an argument of the function. It does not
        // use the library's own Threads setting, which would run the whole benchmark function on
        // several threads at once.
        const std::string suffix = "/threads:" + std::to_string(t);
        benchmark::RegisterBenchmark(("fista_parallel_core/fast" + suffix).c_str(), parallel_core_fast, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The straightforward core is timed only at the two ends, the counts for which the table has a
    // row.
    std::vector<int> baseline_counts = {1};
    if (threads > 1) baseline_counts.push_back(threads);
    for (const int t : baseline_counts) {
        benchmark::RegisterBenchmark(("fista_parallel_core/straightforward/threads:" + std::to_string(t)).c_str(),
                                     parallel_core_straightforward, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // With 15 or more cores the floor is 8; with fewer, half the core count.
    const double scaling_floor = threads >= 15 ? 8.0 : threads / 2.0;
    // Here the baseline is the fast core itself on one thread, so the ratio is its scaling: 8
    // cores must reach 4.0. On a single core both names are the same benchmark and the ratio is 1,
    // so the floor is switched off.
    rows.push_back({"fista_parallel_core threads:1 / threads:" + all, "fista_parallel_core/fast/threads:1",
                    "fista_parallel_core/fast/threads:" + all, threads > 1 ? scaling_floor : 0.0});
    rows.push_back({"fista_parallel_core threads:1", "fista_parallel_core/straightforward/threads:1",
                    "fista_parallel_core/fast/threads:1", 0.0});
    rows.push_back({"fista_parallel_core threads:" + all, "fista_parallel_core/straightforward/threads:" + all,
                    "fista_parallel_core/fast/threads:" + all, 0.0});
    // Compares two fast variants: how much the parallel core on all cores gains over the serial
    // one.
    rows.push_back({"fista_serial_core / parallel_core threads:" + all, "fista_serial_core/fast",
                    "fista_parallel_core/fast/threads:" + all, 0.0});

    pair("frankwolfe_core", frankwolfe_core_fast, frankwolfe_core_straightforward, 0.0);
    pair("load_vector_line", load_vector_fast, load_vector_straightforward, 4.0);

    benchmark::AddCustomContext("omp_num_procs", all);
    benchmark::AddCustomContext("graph", cache_path());
    // Removes the flags it recognises from argv. This program's own flags are already gone, so
    // whatever remains, such as a misspelled one, is reported on the next line and ends the run
    // with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Colour codes are used only on a terminal, so redirected output stays plain text. The
    // reporter takes a copy of the rows and must therefore be built after the last row is added.
    ratio_reporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular,
                            rows);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
