// densest: the densest subgraph of a graph file, proved optimal by a
// minimum cut, or (--gap, or a core beyond the memory budget) with a
// certified bound on how far its density is from the optimum.
//
// A run, in order:
//   1. check the command line, including that no output names the input
//      or another output (before anything is read);
//   2. read the graph;
//   3. create the temporary output files, so a path that cannot be written
//      costs no solving;
//   4. solve (solve.h): choose the thread count; by default prove the
//      optimum (exact_run.h); with --gap, or when the cut of the core does
//      not fit the memory budget, run the solver until the gap target or
//      the iteration limit; either ends early at the time limit (counted
//      from the start of the program) or the first SIGINT / SIGTERM;
//   5. recount the set found, and refuse to report one that does not
//      recount to the reported density;
//   6. write the set and finish the trace, and only once both are complete
//      rename them over their targets;
//   7. print the summary and check that it was written.
//
// Exit status: 0 after a run, 1 for input or files that cannot be used (or
// memory that cannot be had), 2 for a usage error, 3 when the reported set
// does not recount to the reported density or a minimum cut fails its
// check (a fault of the program), 128 plus the signal number when a SIGINT
// or SIGTERM came after the graph was read (the run stopped at the next safe
// point with the best set so far, or had been complete already; either way
// the outputs and the summary are written). A signal while the graph is read
// ends the program at once, by the signal, with no summary.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact_search.h"
#include "exit_status.h"
#include "input_formats.h"
#include "json_text.h"
#include "memory_limit.h"
#include "options.h"
#include "output_file.h"
#include "progress.h"
#include "progress_ticker.h"
#include "region_report.h"
#include "region_runs.h"
#include "set_edges.h"
#include "simple_graph.h"
#include "solve.h"
#include "standard_descriptors.h"
#include "stop_request.h"
#include "summary.h"
#include "thread_choice.h"
#include "vertex_weights_file.h"
#include "weighted_exact_run.h"

#ifdef DENSEST_STOP_HOOK
// Test builds only (tests/densest/stop_hook.cpp): raise chosen signals at a
// chosen stop check, or once the run is solved.
void stop_hook_asked();
void stop_hook_solved();
#else
inline void stop_hook_asked() {}
inline void stop_hook_solved() {}
#endif

namespace {

constexpr const char* program_name = "densest";

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

bool reads_standard_input(const options& settings) { return settings.file.empty() || settings.file == "-"; }

// Step 1: an output that names the input, or two outputs naming one file,
// would destroy a file or mix two texts in one.
void check_file_names(const options& settings) {
    const auto names_input = [&](const std::string& path) {
        return reads_standard_input(settings) ? names_open_file(path, STDIN_FILENO) : same_file(path, settings.file);
    };
    struct named_output {
        const char* option;
        const std::string& path;
    };
    const named_output outputs[] = {
        {"--output", settings.output}, {"--trace", settings.trace}, {"--edges", settings.edges}};
    const auto is_file = [](const std::string& path) { return !path.empty() && path != "-"; };
    for (const named_output& a : outputs)
        if (is_file(a.path) && names_input(a.path))
            throw usage_problem{std::string(a.option) + " " + a.path + " names the input file"};
    for (size_t i = 0; i < std::size(outputs); ++i)
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            const named_output& a = outputs[i];
            const named_output& b = outputs[j];
            if (is_file(a.path) && is_file(b.path) && same_file(a.path, b.path))
                throw usage_problem{std::string(a.option) + " and " + b.option + " name the same file " + a.path};
            if (a.path == "-" && b.path == "-")
                throw usage_problem{std::string(a.option) + " - and " + b.option +
                                    " - would both write to standard output"};
        }
}

// The vertex weights of FILE, added to the graph's.
void read_vertex_weights_file(const std::string& file, loaded_graph& graph) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + file);
    try {
        add_vertex_weights(text.str(), graph);
    } catch (const std::exception& error) {
        throw std::runtime_error(file + ": " + error.what());
    }
}

struct read_input {
    std::string name;
    loaded_graph graph;
    double seconds = 0.0;
};

// Step 2, on as many threads as the run may use.
read_input read_graph_file(const options& settings, progress_ticker& ticker) {
    read_input result;
    result.name = reads_standard_input(settings) ? "standard input" : settings.file;
    read_options reading;
    reading.format = settings.format;
    reading.labels = settings.labels;
    reading.delimiter = settings.delimiter;
    reading.header = settings.header;
    reading.weighted = settings.weighted;
    reading.weight_column = settings.weight_column;
    reading.threads = static_cast<int>(most_threads(settings.threads));
    reading.bytes_read = ticker.bytes_read();
    int fd = STDIN_FILENO;
    if (!reads_standard_input(settings)) {
        fd = ::open(settings.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open " + settings.file + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ticker.set_total(static_cast<uint64_t>(info.st_size));
    const auto start = clock_type::now();
    try {
        result.graph = load_graph(fd, reading);
    } catch (const std::bad_alloc&) {
        if (fd != STDIN_FILENO) ::close(fd);
        throw;
    } catch (const std::exception& error) {
        if (fd != STDIN_FILENO) ::close(fd);
        throw std::runtime_error(result.name + ": " + error.what());
    }
    if (fd != STDIN_FILENO) ::close(fd);
    if (!settings.vertex_weights.empty()) read_vertex_weights_file(settings.vertex_weights, result.graph);
    result.seconds = seconds_since(start);
    return result;
}

// The solve's settings from the command line's.
solve_settings solve_settings_for(const options& settings, clock_type::time_point program_start) {
    solve_settings solving;
    solving.exact = settings.exact;
    solving.solver = settings.solver;
    solving.iterations = settings.iterations;
    solving.gap = settings.gap;
    solving.cut_memory_budget = settings.memory_budget;
    solving.time_limit = settings.time_limit;
    // The limit bounds the whole run, reading included.
    solving.limit_from = program_start;
    solving.threads = settings.threads;
    solving.stop_requested = [] {
        stop_hook_asked();
        return stop_signal() != 0;
    };
    return solving;
}

// Steps 4 and 5 (solve.h), with the trace and the progress shown as the
// points come; on a terminal the progress line says which step runs
// between them.
solve_result solve_with_progress(const options& settings, const loaded_graph& input, output_file& trace,
                                 clock_type::time_point program_start, progress_ticker& ticker) {
    const bool terminal = !settings.quiet && ::isatty(STDERR_FILENO) == 1;
    progress_printer progress{!settings.quiet, terminal ? &ticker : nullptr,
                              settings.exact ? -1 : settings.iterations};
    if (trace.stream != nullptr) std::fprintf(trace.stream, "iteration,seconds,lower,upper,gap\n");
    solve_observer observer;
    observer.point = [&](const certified_point& point) {
        if (trace.stream != nullptr) {
            std::fprintf(trace.stream, "%lld,%.6f,%.17g,%.17g,%.17g\n", static_cast<long long>(point.iteration),
                         point.seconds, point.lower, point.upper, point.gap);
            flush_output(trace);
        }
        progress.show(point);
    };
    observer.step_began = [&](const exact_step& step) {
        ticker.enter(step.phase == exact_phase::core ? run_phase::core : run_phase::cut, step.round);
    };
    observer.fell_back = [&](const exact_fallback& fallback) {
        if (!settings.silent)
            ticker.print(std::string(program_name) + ": note: " + fallback.reason + "; the certified gap instead");
        ticker.enter(run_phase::setting_up);
        progress.limit = settings.iterations;
    };
    solve_result solved = solve(input.graph, input.weights, solve_settings_for(settings, program_start), observer);
    progress.finish(solved.run.last);
    ticker.stop();
    return solved;
}

// The set as the input named its vertices, in ascending order (of the
// ids, or of the names' bytes), which is the order of the vertices.
std::vector<std::string> original_names(const loaded_graph& input, const std::vector<int32_t>& set) {
    std::vector<std::string> names;
    names.reserve(set.size());
    for (const int32_t u : set) names.push_back(vertex_text(input, u));
    return names;
}

// Step 6: one vertex per line.
void write_set(std::FILE* out, const std::vector<std::string>& names) {
    for (const std::string& name : names) std::fprintf(out, "%s\n", name.c_str());
}

// Standard output (or error) must have taken everything: a script that
// gets no summary must not get a success status either.
void check_stream(std::FILE* stream, const char* what) {
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0)
        throw std::runtime_error(std::string("cannot write ") + what + ": " +
                                 std::strerror(errno != 0 ? errno : EIO));
}

// Plain progress lines for the regions, at most four a second (the first
// always), unless --quiet.
struct region_progress {
    bool enabled = false;
    const char* label = "level";
    int64_t count = 0;
    double last_shown = -1.0;
    // The density in the input's terms (with weights, units over scale
    // times vertices).
    void show(const weight_fraction& density, int64_t vertices, double seconds, const char* note = "") {
        ++count;
        if (!enabled || (last_shown >= 0.0 && seconds - last_shown < 0.25)) return;
        last_shown = seconds;
        std::fprintf(stderr, "%s %lld  %.3f s  density %s = %s/%s  (%lld vertices)%s\n", label,
                     static_cast<long long>(count), seconds, shortest_number(weighted_density_value(density)).c_str(),
                     decimal_text(density.num).c_str(), decimal_text(density.den).c_str(),
                     static_cast<long long>(vertices), note);
    }
    // `proved` false: past the memory budget, with bounds (region_fallback.h).
    void show(const density_fraction& density, int64_t vertices, double seconds, bool proved) {
        show(weight_fraction{static_cast<uint64_t>(density.num), static_cast<uint64_t>(density.den)}, vertices,
             seconds, proved ? "" : "  not proved");
    }
};

// --decompose, --levels or --top: the regions, their file and summary.
int run_regions(const options& settings, const read_input& input, clock_type::time_point program_start,
                progress_ticker& ticker) {
    output_file ranks_file;
    output_file edges_file;
    const bool to_stdout = settings.output == "-";
    if (!settings.output.empty() && !to_stdout) open_output(ranks_file, settings.output);
    if (settings.edges == "-")
        open_standard_output(edges_file, "the edges to standard output");
    else if (!settings.edges.empty())
        open_output(edges_file, settings.edges);
    const solve_settings solving = solve_settings_for(settings, program_start);
    const loaded_graph& g = input.graph;
    region_progress progress;
    progress.enabled = !settings.quiet;
    decomposition_result levels;
    top_sets_result sets;
    region_summary summary;
    std::vector<int32_t> rank;
    if (settings.decompose) {
        levels = decompose_graph(g.graph, g.weights, solving, settings.levels,
                                 [&](const density_level& level, double seconds) {
                                     ticker.stop();
                                     if (weighted(g.weights))
                                         progress.show(weighted_density_fraction(level.units, level.vertices,
                                                                                 g.weights.scale),
                                                       level.vertices, seconds);
                                     else
                                         progress.show(level.density, level.vertices, seconds, level.proved);
                                 });
        summary.levels = &levels;
        rank = levels.found.level_of;
    } else {
        progress.label = "set";
        sets = find_top_sets(g.graph, g.weights, solving, settings.top, [&](const dense_set& set, double seconds) {
            ticker.stop();
            const int64_t size = static_cast<int64_t>(set.members.size());
            if (weighted(g.weights))
                progress.show(weighted_density_fraction(set.units, size, g.weights.scale), size, seconds);
            else
                progress.show(set.density, size, seconds, set.proved);
        });
        summary.sets = &sets;
        rank = rank_of_vertices(g.n, sets.found);
        const int64_t found = static_cast<int64_t>(sets.found.sets.size());
        if (sets.found.no_edges_left && found < settings.top && !settings.silent)
            std::fprintf(stderr, "%s: note: %s after %lld set%s, fewer than the %lld asked for\n", program_name,
                         weighted(g.weights) ? "the graph left weighs nothing" : "no edge is left",
                         static_cast<long long>(found), found == 1 ? "" : "s", static_cast<long long>(settings.top));
    }
    ticker.stop();
    stop_hook_solved();
    if (to_stdout) {
        write_vertex_ranks(stdout, g, rank);
        check_stream(stdout, "the ranks to standard output");
    } else if (ranks_file.stream != nullptr) {
        write_vertex_ranks(ranks_file.stream, g, rank);
        finish_output(ranks_file);
    }
    if (edges_file.stream != nullptr) {
        for (size_t i = 0; i < sets.found.sets.size(); ++i)
            write_set_edges(edges_file.stream, g, sets.found.sets[i].members, static_cast<int>(i + 1));
        finish_output(edges_file);
    }
    // Both files are complete before either replaces its target.
    replace_target(ranks_file);
    replace_target(edges_file);
    summary.input_name = input.name;
    summary.input = &g;
    summary.settings = &settings;
    summary.read_seconds = input.seconds;
    summary.stop_signal = stop_signal();
    std::FILE* out = to_stdout || settings.edges == "-" ? stderr : stdout;
    if (settings.json)
        print_region_json_summary(out, summary);
    else
        print_region_text_summary(out, summary);
    check_stream(out, to_stdout ? "the summary to standard error" : "the summary to standard output");
    return stop_signal() != 0 ? 128 + stop_signal() : 0;
}

int run(const options& settings, clock_type::time_point program_start) {
    // Stopped (the line cleared) before anything else goes to standard
    // error, an error leaving run() included.
    progress_ticker ticker(!settings.quiet && ::isatty(STDERR_FILENO) == 1);
    const read_input input = read_graph_file(settings, ticker);
    ticker.enter(settings.exact ? run_phase::peeling : run_phase::setting_up);

    // From here a signal asks for a stop (until here it ends the program:
    // no output file is open yet).
    install_stop_handlers(!settings.quiet && ::isatty(STDERR_FILENO) == 1);
    if (settings.decompose || settings.top > 0) return run_regions(settings, input, program_start, ticker);
    output_file set_file;
    output_file trace_file;
    output_file edges_file;
    const bool set_to_stdout = settings.output == "-";
    // Any output on standard output moves the summary to standard error.
    const bool summary_to_stderr = set_to_stdout || settings.trace == "-" || settings.edges == "-";
    if (settings.trace == "-")
        open_standard_output(trace_file, "the trace to standard output");
    else if (!settings.trace.empty())
        open_output(trace_file, settings.trace);
    if (!settings.output.empty() && !set_to_stdout) open_output(set_file, settings.output);
    if (settings.edges == "-")
        open_standard_output(edges_file, "the edges to standard output");
    else if (!settings.edges.empty())
        open_output(edges_file, settings.edges);

    const solve_result solved = solve_with_progress(settings, input.graph, trace_file, program_start, ticker);
    ticker.stop();
    stop_hook_solved();
    const std::vector<std::string> set_ids = original_names(input.graph, solved.run.best_set);

    if (set_to_stdout) {
        write_set(stdout, set_ids);
        check_stream(stdout, "the set to standard output");
    } else if (set_file.stream != nullptr) {
        write_set(set_file.stream, set_ids);
        finish_output(set_file);
    }
    if (edges_file.stream != nullptr) {
        write_set_edges(edges_file.stream, input.graph, solved.run.best_set);
        finish_output(edges_file);
    }
    // All files are complete before any replaces its target.
    if (trace_file.stream != nullptr) finish_output(trace_file);
    replace_target(set_file);
    replace_target(trace_file);
    replace_target(edges_file);

    run_summary summary;
    summary.input_name = input.name;
    summary.input = &input.graph;
    summary.settings = &settings;
    summary.read_seconds = input.seconds;
    summary.solved = &solved;
    summary.set_ids = &set_ids;
    summary.stop_signal = stop_signal();
    std::FILE* out = summary_to_stderr ? stderr : stdout;
    if (settings.json)
        print_json_summary(out, summary);
    else
        print_text_summary(out, summary);
    check_stream(out, summary_to_stderr ? "the summary to standard error" : "the summary to standard output");
    // A signal is answered even when the run was complete before it came.
    return stop_signal() != 0 ? 128 + stop_signal() : 0;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry 'densest --help'.\n", program_name, message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto program_start = clock_type::now();
    if (!hold_standard_descriptors()) {
        std::fprintf(stderr, "%s: a standard descriptor is closed and /dev/null cannot be opened\n", program_name);
        return 1;
    }
    options settings;
    try {
        settings = parse_options(argc, argv);
        if (!settings.help && !settings.version) check_file_names(settings);
    } catch (const usage_problem& problem) {
        return usage_error(problem.message);
    }
    if (settings.help || settings.version) {
        if (settings.help)
            std::fputs(help_text, stdout);
        else
            std::printf("densest %s\n", densest_version);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    // Waiting in silence for a graph typed at the terminal helps nobody.
    if (settings.file.empty() && ::isatty(STDIN_FILENO) == 1)
        return usage_error("no input: give a FILE, or '-' to read standard input\nusage: densest [OPTIONS] [FILE]");
    limit_address_space();
    // A closed pipe is a write error like any other, so that the run ends
    // through the one error path and leaves no temporary file behind.
    ::signal(SIGPIPE, SIG_IGN);
    try {
        return run(settings, program_start);
    } catch (const std::exception&) {
        const run_ending ending = ending_for(std::current_exception());
        std::fprintf(stderr, "%s: %s\n", program_name, ending.message.c_str());
        return ending.status;
    }
}
