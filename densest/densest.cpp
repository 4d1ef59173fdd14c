// densest: the densest subgraph of a graph file, with a certified bound on
// how far its density is from the optimum.
//
// Exit status: 0 after a run, 1 for input or files that cannot be used (or
// memory that cannot be had), 2 for a usage error, 3 when the reported set
// does not recount to the reported density (a fault of the program).
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "certified_run.h"
#include "input_formats.h"
#include "memory_limit.h"
#include "reader.h"

namespace {

// Turns the command line into options, loads the graph, runs the chosen solver and reports the set
// it found. Control goes from main through parse_options to run, which owns the input, the result
// and the two optional files. While the solver works, a callback feeds its points to the trace
// file and the progress line. Afterwards the set is recounted from the adjacency lists before it
// is written or summarised, so a mismatch ends the run with status 3 and no summary. Problems
// travel as messages to fail, or as usage_problem to main.
constexpr const char* program_name = "densest";

const char* const help_text =
    "usage: densest [OPTIONS] [FILE]\n"
    "\n"
    "Finds a densest vertex set (most edges per vertex) of the graph in FILE,\n"
    "or standard input when FILE is absent or '-', and proves how close its\n"
    "density is to the optimum: every iteration gives a lower bound (the\n"
    "density of a set found) and an upper bound that no set can exceed.\n"
    "\n"
    "Input (gzip-compressed or not; self-loops and repeated pairs are dropped):\n"
    "  --format auto|native|edgelist|mtx\n"
    "                     native: 'n m' then m lines 'u v' with ids 0..n-1;\n"
    "                     edgelist (or snap): one edge 'u v' per line, any\n"
    "                     non-negative ids, '#' and '%' comment lines, extra\n"
    "                     columns ignored, blanks or commas between fields;\n"
    "                     mtx: Matrix Market coordinate file (1-based).\n"
    "                     auto (default) tells them apart.\n"
    "Solver:\n"
    "  --solver fista|fista-parallel|frankwolfe   (default fista-parallel)\n"
    "  --iterations N     at most N iterations (default 1000)\n"
    "  --gap EPS          stop once (upper - lower) / upper <= EPS (default 1e-4)\n"
    "  --threads N        threads of fista-parallel (default: one per 100000\n"
    "                     edges, at most one per core; OMP_NUM_THREADS works too)\n"
    "Output:\n"
    "  --output FILE      write the set, one original vertex id per line\n"
    "  --trace FILE       write a CSV: iteration,seconds,lower,upper,gap\n"
    "  --json             print the summary as one JSON object\n"
    "  --quiet            no progress on standard error\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 done, 1 unusable input or file, 2 usage error.\n";

// The values here are the defaults: parse_options overwrites only what the command line names, and
// run reads the result without changing it. An empty output or trace path means that the file was
// not asked for.
struct options {
    std::string file;  // empty: standard input
    input_format format = input_format::automatic;
    solver_kind solver = solver_kind::fista_parallel;
    int64_t iterations = 1000;
    double gap = 1e-4;
    int threads = 0;  // 0: the OpenMP default
    std::string output;
    std::string trace;
    bool json = false;
    bool quiet = false;
    bool help = false;
};

// Thrown by parse_options and caught in main, where it becomes exit status 2. It does not derive
// from std::exception, which keeps it apart from the failures of loading and solving.
struct usage_problem {
    std::string message;
};

// Gives the same spellings that --solver accepts. The frankwolfe case leaves the switch and takes
// the return below it.
const char* solver_name(solver_kind solver) {
    switch (solver) {
        case solver_kind::fista:
            return "fista";
        case solver_kind::fista_parallel:
            return "fista-parallel";
        case solver_kind::frankwolfe:
            break;
    }
    return "frankwolfe";
}

// Reads a decimal number that must fill the whole text and lie in low..high, both included. On
// failure value is left as it was. For the range 1 to 65536, "12x" fails because parsing stops at
// the x, and "70000" fails on the range.
bool parse_whole_int(const std::string& text, long long low, long long high, long long& value) {
    // strtoll itself would skip leading blanks and accept a sign, so these are refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// Walks the arguments once and throws at the first problem. An option given twice keeps its last
// value. --help does not end the walk, so a bad option after it is still a usage error.
options parse_options(int argc, char** argv) {
    options result;
    bool files_only = false;
    for (int k = 1; k < argc; ++k) {
        std::string argument = argv[k];
        // A lone "-" counts as a file name, and after "--" so does everything else, even names
        // that begin with a dash.
        if (files_only || argument == "-" || argument.empty() || argument[0] != '-') {
            if (!result.file.empty()) throw usage_problem{"more than one input file given"};
            result.file = argument;
            continue;
        }
        if (argument == "--") {
            files_only = true;
            continue;
        }
        std::string value;
        bool has_inline_value = false;
        // Splits "--gap=1e-3" into "--gap" and "1e-3". Only the first equals sign counts, so
        // "--output=a=b" names the file "a=b". Short options are not split.
        const size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            has_inline_value = true;
        }
        // Without an inline value this takes the next argument and moves k past it, so the loop
        // does not read it again as an option. The next argument is taken even if it begins with a
        // dash. Call it once per option.
        const auto take_value = [&]() -> std::string {
            if (has_inline_value) return value;
            if (k + 1 >= argc) throw usage_problem{"option " + argument + " needs a value"};
            return argv[++k];
        };
        // Keeps a flag such as "--json=no" from being accepted with its value ignored.
        const auto no_value = [&]() {
            if (has_inline_value) throw usage_problem{"option " + argument + " takes no value"};
        };
        if (argument == "--help" || argument == "-h") {
            no_value();
            result.help = true;
        } else if (argument == "--json") {
            no_value();
            result.json = true;
        } else if (argument == "--quiet" || argument == "-q") {
            no_value();
            result.quiet = true;
        } else if (argument == "--format") {
            const std::string name = take_value();
            if (!parse_format_name(name, result.format))
                throw usage_problem{"unknown format '" + name + "' (auto, native, edgelist, snap, mtx)"};
        } else if (argument == "--solver") {
            const std::string name = take_value();
            if (name == "fista") result.solver = solver_kind::fista;
            else if (name == "fista-parallel") result.solver = solver_kind::fista_parallel;
            else if (name == "frankwolfe") result.solver = solver_kind::frankwolfe;
            else throw usage_problem{"unknown solver '" + name + "' (fista, fista-parallel, frankwolfe)"};
        } else if (argument == "--iterations") {
            const std::string text = take_value();
            long long parsed = 0;
            // Zero is accepted here, and the upper end is INT_MAX although the field has 64 bits.
            if (!parse_whole_int(text, 0, INT_MAX, parsed))
                throw usage_problem{"--iterations needs a whole number from 0 to " + std::to_string(INT_MAX) +
                                    ", not '" + text + "'"};
            result.iterations = parsed;
        } else if (argument == "--threads") {
            const std::string text = take_value();
            long long parsed = 0;
            if (!parse_whole_int(text, 1, 1 << 16, parsed))
                throw usage_problem{"--threads needs a whole number from 1 to 65536, not '" + text + "'"};
            result.threads = static_cast<int>(parsed);
        } else if (argument == "--gap") {
            const std::string text = take_value();
            errno = 0;
            char* end = nullptr;
            const double parsed = std::strtod(text.c_str(), &end);
            // Written as !(parsed >= 0.0) so that NaN is refused too: a comparison with NaN is
            // false. Infinity passes that test and needs the separate check.
            if (text.empty() || errno != 0 || *end != '\0' || !(parsed >= 0.0) || !std::isfinite(parsed))
                throw usage_problem{"--gap needs a number of at least 0, not '" + text + "'"};
            result.gap = parsed;
        } else if (argument == "--output") {
            result.output = take_value();
            if (result.output.empty()) throw usage_problem{"--output needs a file name"};
        } else if (argument == "--trace") {
            result.trace = take_value();
            if (result.trace.empty()) throw usage_problem{"--trace needs a file name"};
        } else {
            throw usage_problem{"unknown option " + argument};
        }
    }
    return result;
}

// ---- progress on standard error --------------------------------------

struct progress_printer {
    // Set from --quiet: when false, neither show nor finish writes anything.
    bool enabled;
    // Whether standard error is a terminal. If so one line is redrawn in place, else each point
    // gets a line of its own.
    bool terminal;
    // The iteration limit, shown after the slash; the point that reaches it is drawn even if the
    // last drawing was just before.
    int64_t limit;
    // Solver time of the last point drawn, in the seconds of certified_point and not wall-clock
    // time. It means something only once drew is true.
    double last_drawn = -1.0;
    bool drew = false;

    // Draws one point, or skips it when a terminal was redrawn too recently. After a drawing at
    // 1.00 s, a point at 1.03 s is skipped and one at 1.06 s is drawn.
    void show(const certified_point& point) {
        if (!enabled) return;
        // A terminal line is redrawn at most 20 times a second.
        if (terminal && drew && point.seconds - last_drawn < 0.05 && point.iteration != limit) return;
        char line[256];
        std::snprintf(line, sizeof line, "iteration %lld/%lld  %.3f s  lower %.10g  upper %.10g  gap %.3e",
                      static_cast<long long>(point.iteration), static_cast<long long>(limit), point.seconds,
                      point.lower, point.upper, point.gap);
        // The carriage return goes back to the start of the line, and the escape sequence clears
        // what a longer earlier line left behind. No newline is written, which is why finish has
        // to add one.
        if (terminal)
            std::fprintf(stderr, "\r%s\033[K", line);
        else
            std::fprintf(stderr, "%s\n", line);
        std::fflush(stderr);
        last_drawn = point.seconds;
        drew = true;
    }

    // The final state, so the last line on a terminal is the last point.
    void finish(const certified_point& point) {
        // Away from a terminal show has already ended each line, so nothing is left to do.
        if (!enabled || !terminal) return;
        // The last point may have been skipped by the time limit in show. Resetting drew lifts
        // that limit, so the call below is sure to draw.
        if (point.seconds != last_drawn || !drew) {
            last_drawn = -1.0;
            drew = false;
            show(point);
        }
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

// ---- summary ----------------------------------------------------------

std::string json_string(const std::string& text) {
    // Quotes and backslashes get a backslash, and bytes below 0x20 become four-digit hex escapes,
    // so a tab ends in 0009. Other bytes, UTF-8 sequences among them, are copied unchanged.
    std::string out = "\"";
    for (const char c : text) {
        // Where plain char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// JSON has no infinity or NaN, so these become null. Seventeen significant digits are enough to
// read the same double back.
std::string json_number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// An option that was not given appears as a bare null, not as an empty string.
std::string json_path(const std::string& path) { return path.empty() ? "null" : json_string(path); }

// What the two printers need, gathered by run. The pointers are borrowed: they refer to locals of
// run and to its settings, which outlive the printing. set_edges is the recounted number, not one
// reported by the solver.
struct summary {
    std::string input_name;
    const loaded_graph* input;
    const options* settings;
    int threads;
    double read_seconds;
    const certified_result* run;
    int64_t set_edges;
};

// Writes the object with a single printf, so the arguments must stay in the order of the keys in
// the format. Text goes through json_string and doubles through json_number. The strings they
// return live until the printf call is complete, which keeps the c_str pointers valid.
void print_json(const summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = *s.run;
    std::printf(
        "{\"input\": %s, \"format\": %s, \"gzip\": %s, \"records\": %lld, \"self_loops_dropped\": %lld, "
        "\"repeated_pairs_dropped\": %lld, \"comment_lines\": %lld, \"count_header_skipped\": %s, "
        "\"n\": %lld, \"m\": %lld, \"solver\": %s, \"threads\": %d, \"iteration_limit\": %lld, "
        "\"gap_target\": %s, \"iterations\": %lld, \"stopped_by\": %s, \"read_seconds\": %s, "
        "\"solve_seconds\": %s, \"set_size\": %lld, \"set_edges\": %lld, \"density\": %s, "
        "\"upper_bound\": %s, \"gap\": %s, \"found_by\": %s, \"found_at_iteration\": %lld, "
        "\"upper_improved_at_iteration\": %lld, \"output\": %s, \"trace\": %s}\n",
        json_string(s.input_name).c_str(), json_string(format_description(g.format)).c_str(),
        g.gzip ? "true" : "false", static_cast<long long>(g.counts.records),
        static_cast<long long>(g.counts.self_loops), static_cast<long long>(g.counts.repeated_pairs),
        static_cast<long long>(g.counts.comment_lines), g.counts.count_header_skipped ? "true" : "false",
        static_cast<long long>(g.n), static_cast<long long>(g.m), json_string(solver_name(s.settings->solver)).c_str(),
        s.threads, static_cast<long long>(s.settings->iterations), json_number(s.settings->gap).c_str(),
        static_cast<long long>(r.last.iteration), json_string(r.gap_reached ? "gap" : "iterations").c_str(),
        json_number(s.read_seconds).c_str(), json_number(r.last.seconds).c_str(),
        static_cast<long long>(r.best_set.size()), static_cast<long long>(s.set_edges),
        json_number(r.last.lower).c_str(), json_number(r.last.upper).c_str(), json_number(r.last.gap).c_str(),
        json_string(r.found_by).c_str(), static_cast<long long>(r.found_at),
        static_cast<long long>(r.upper_improved_at), json_path(s.settings->output).c_str(),
        json_path(s.settings->trace).c_str());
}

// Writes the same run for people, with values starting after a 13-character label column. Lines
// for the set and trace files appear only if these were asked for.
void print_text(const summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = *s.run;
    std::printf("input        %s (%s%s)\n", s.input_name.c_str(), format_description(g.format),
                g.gzip ? ", gzip" : "");
    std::printf("conversion   %lld records, %lld self-loops and %lld repeated pairs dropped%s\n",
                static_cast<long long>(g.counts.records), static_cast<long long>(g.counts.self_loops),
                static_cast<long long>(g.counts.repeated_pairs),
                g.counts.count_header_skipped ? ", count header line skipped" : "");
    std::printf("graph        %lld vertices, %lld edges\n", static_cast<long long>(g.n),
                static_cast<long long>(g.m));
    // The other solvers run with a thread count of 1, so the count is left out for them.
    if (s.settings->solver == solver_kind::fista_parallel)
        std::printf("solver       %s, %d thread%s\n", solver_name(s.settings->solver), s.threads,
                    s.threads == 1 ? "" : "s");
    else
        std::printf("solver       %s\n", solver_name(s.settings->solver));
    if (r.gap_reached)
        std::printf("stopped      gap %.3e <= %g after %lld iterations\n", r.last.gap, s.settings->gap,
                    static_cast<long long>(r.last.iteration));
    else
        std::printf("stopped      iteration limit %lld reached, gap %.3e > %g\n",
                    static_cast<long long>(s.settings->iterations), r.last.gap, s.settings->gap);
    std::printf("time         %.3f s reading, %.3f s solving\n", s.read_seconds, r.last.seconds);
    std::printf("densest set  %lld vertices, %lld edges\n", static_cast<long long>(r.best_set.size()),
                static_cast<long long>(s.set_edges));
    // found_by is compared by its characters, so this text must match the solver's label exactly.
    // For the whole graph there is no finding step or iteration to name.
    if (std::strcmp(r.found_by, "whole graph") == 0)
        std::printf("density      %.17g  (the whole graph)\n", r.last.lower);
    else
        std::printf("density      %.17g  (found by the %s in iteration %lld)\n", r.last.lower, r.found_by,
                    static_cast<long long>(r.found_at));
    std::printf("upper bound  %.17g\n", r.last.upper);
    std::printf("gap          %.3e  (relative: (upper - density) / upper)\n", r.last.gap);
    if (!s.settings->output.empty()) std::printf("set written  %s\n", s.settings->output.c_str());
    if (!s.settings->trace.empty()) std::printf("trace        %s\n", s.settings->trace.c_str());
}

// ---- the run ----------------------------------------------------------

int fail(const std::string& message) {
    // Always returns 1, the status for unusable input or files, so callers can report and leave in
    // one statement.
    std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
    return 1;
}

// Mode "w" empties an existing file at once, so the moment of the call matters. Returns null on
// failure, and only then sets problem.
FILE* open_for_writing(const std::string& path, std::string& problem) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) problem = "cannot write " + path + ": " + std::strerror(errno);
    return file;
}

// The edges of the graph with both ends in `set`, counted from the lists.
int64_t count_set_edges(const adjacency_list& graph, int64_t n, const std::vector<int32_t>& set) {
    // One flag per vertex makes the membership test constant time. The ids in the set must lie in
    // 0..n-1, since they index this array directly.
    std::vector<char> member(static_cast<size_t>(n), 0);
    for (const int32_t u : set) member[static_cast<size_t>(u)] = 1;
    int64_t edges = 0;
    // Walks only the lists of the set's own vertices. An entry counts if its other end is in the
    // set and its second number is even, which counts an edge once as long as its two entries
    // carry one even and one odd number.
    for (const int32_t u : set)
        for (const list_entry& entry : list_of(graph, u))
            if (member[static_cast<size_t>(entry.first)] && entry.second % 2 == 0) ++edges;
    return edges;
}

// Does the whole job after option parsing and returns the exit status. The order matters: load,
// open the files, solve, recount, write the set, print the summary. Once the files are open, each
// early return has to close them.
int run(const options& settings) {
    const std::string input_name = settings.file.empty() || settings.file == "-" ? "standard input" : settings.file;
    int fd = STDIN_FILENO;
    if (input_name != "standard input") {
        fd = ::open(settings.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail("cannot open " + settings.file + ": " + std::strerror(errno));
    }

    const auto read_start = std::chrono::steady_clock::now();
    loaded_graph input;
    std::string problem;
    // Failures are collected in problem instead of returned here, so the descriptor is closed in
    // one place whatever happened. bad_alloc derives from std::exception and must therefore be
    // caught first.
    try {
        input = load_graph(fd, settings.format);
    } catch (const std::bad_alloc&) {
        problem = "out of memory";
    } catch (const std::exception& error) {
        problem = input_name + ": " + error.what();
    }
    // Standard input was not opened here and is left open.
    if (fd != STDIN_FILENO) ::close(fd);
    if (!problem.empty()) return fail(problem);
    const double read_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - read_start).count();
    // The parallel loops count arcs in 32-bit ints.
    if (settings.solver == solver_kind::fista_parallel && input.m > max_edge_count - 1)
        return fail(input_name + ": fista-parallel takes at most " + std::to_string(max_edge_count - 1) +
                    " edges; use --solver fista");

    // Opened only once the input is read (an output named like the input
    // must not empty it first), and before the solver runs, so that a path
    // that cannot be written costs no solving.
    FILE* trace = nullptr;
    FILE* output = nullptr;
    if (!settings.trace.empty() && (trace = open_for_writing(settings.trace, problem)) == nullptr)
        return fail(problem);
    // If this second open fails, the trace file is already open and has to be closed before
    // returning.
    if (!settings.output.empty() && (output = open_for_writing(settings.output, problem)) == nullptr) {
        if (trace != nullptr) std::fclose(trace);
        return fail(problem);
    }
    // The null tests and the reset make this work with neither, one or both files open, and make a
    // second call harmless.
    const auto close_files = [&]() {
        if (trace != nullptr) std::fclose(trace);
        if (output != nullptr) std::fclose(output);
        trace = output = nullptr;
    };

    // Threads only pay for themselves on large graphs (the evaluations run
    // on one thread anyway): without --threads or OMP_NUM_THREADS, about one
    // thread per 100000 edges. The results do not depend on the count.
    if (settings.threads > 0)
        omp_set_num_threads(settings.threads);
    else if (std::getenv("OMP_NUM_THREADS") == nullptr)
        omp_set_num_threads(static_cast<int>(
            std::clamp<int64_t>(input.m / 100000, 1, static_cast<int64_t>(omp_get_max_threads()))));
    // Read after the setting above, so it gives the count in force. With 1250000 edges and a
    // maximum of 8, the quotient 12 is clamped to 8; with 50000 edges the quotient 0 is raised to
    // 1.
    const int threads = settings.solver == solver_kind::fista_parallel ? omp_get_max_threads() : 1;

    progress_printer progress{!settings.quiet, ::isatty(STDERR_FILENO) == 1, settings.iterations};
    if (trace != nullptr) std::fprintf(trace, "iteration,seconds,lower,upper,gap\n");
    // Passed to the solver as its observer. It captures by reference, so trace and progress must
    // outlive certified_run. Each point it receives goes to the trace, including those the
    // progress line skips.
    const point_observer observe = [&](const certified_point& point) {
        if (trace != nullptr)
            std::fprintf(trace, "%lld,%.6f,%.17g,%.17g,%.17g\n", static_cast<long long>(point.iteration),
                         point.seconds, point.lower, point.upper, point.gap);
        progress.show(point);
    };

    // Declared outside the try block because the recount, the files and the summary all use it
    // afterwards.
    certified_result result;
    try {
        result = certified_run(input.graph, input.n, input.m, settings.solver, settings.iterations, settings.gap,
                               observe);
    } catch (const std::bad_alloc&) {
        close_files();
        return fail("out of memory");
    }
    // Ends the progress line before any other message goes to standard error, or the two would
    // share a line.
    progress.finish(result.last);

    // The set is recounted from the graph; its density must be the one the
    // rounding reported.
    const int64_t set_edges = count_set_edges(input.graph, input.n, result.best_set);
    // Taking at least 1 as the divisor avoids dividing by zero for an empty set, which the next
    // test rejects anyway.
    const double recounted =
        static_cast<double>(set_edges) / static_cast<double>(std::max<size_t>(result.best_set.size(), 1));
    // The doubles are compared exactly, without a tolerance. Equal integers give the same
    // quotient, so 10 edges on 4 vertices must match a reported 2.5 to the last bit.
    if (result.best_set.empty() || recounted != result.last.lower) {
        close_files();
        std::fprintf(stderr, "%s: internal error: the set found has %zu vertices and %lld edges, density %.17g, "
                     "but the reported density is %.17g\n",
                     program_name, result.best_set.size(), static_cast<long long>(set_edges), recounted,
                     result.last.lower);
        return 3;
    }

    bool write_failed = false;
    if (output != nullptr) {
        // Sorting comes after the translation to original ids, so the file is ascending in the ids
        // of the input and not in the internal numbering.
        std::vector<uint64_t> ids;
        ids.reserve(result.best_set.size());
        for (const int32_t u : result.best_set) ids.push_back(original_id(input, u));
        std::sort(ids.begin(), ids.end());
        for (const uint64_t id : ids) std::fprintf(output, "%llu\n", static_cast<unsigned long long>(id));
        // The error flag has to be read before fclose, after which the stream may not be used.
        write_failed = std::ferror(output) != 0;
        // fclose writes out what is still buffered and can fail on its own, for example on a full
        // disk. It stands first in the condition so that an earlier error does not skip the
        // closing.
        write_failed = std::fclose(output) != 0 || write_failed;
        output = nullptr;
        if (write_failed) problem = "cannot write " + settings.output;
    }
    // Handled like the set file. If both fail, the message about the trace replaces the other, and
    // the status is 1 either way.
    if (trace != nullptr) {
        const bool trace_failed = std::ferror(trace) != 0;
        if (std::fclose(trace) != 0 || trace_failed) {
            write_failed = true;
            problem = "cannot write " + settings.trace;
        }
        trace = nullptr;
    }

    // A failed write does not hold back the summary: the result is printed first, and the failure
    // is reported at the end.
    const summary s{input_name, &input, &settings, threads, read_seconds, &result, set_edges};
    if (settings.json)
        print_json(s);
    else
        print_text(s);
    // Flushed before the note below, so that the summary comes first when both streams go to the
    // same place.
    std::fflush(stdout);
    // FISTA's fixed step is too long for some graphs (all whose largest
    // degree is below 9, for instance): its iterates then oscillate and the
    // upper bound stands still, where Frank-Wolfe keeps closing the gap.
    const int64_t still = result.last.iteration - result.upper_improved_at;
    // The bound must have stood still for at least 50 iterations and for at least half the run.
    // After 1000 iterations, a last improvement at 400 gives 600 and the note appears; one at 600
    // gives 400 and it does not. A run of 60 that last improved at 20 stays silent, since 40 is
    // below 50.
    if (!settings.quiet && !result.gap_reached && settings.solver != solver_kind::frankwolfe && still >= 50 &&
        2 * still >= result.last.iteration)
        std::fprintf(stderr,
                     "%s: note: the upper bound has not moved since iteration %lld; FISTA may be oscillating on "
                     "this graph, and --solver frankwolfe may close the gap\n",
                     program_name, static_cast<long long>(result.upper_improved_at));
    if (write_failed) return fail(problem);
    return 0;
}

}  // namespace

// Parses first, so usage errors and --help are settled before any input is opened.
int main(int argc, char** argv) {
    options settings;
    try {
        settings = parse_options(argc, argv);
    } catch (const usage_problem& problem) {
        std::fprintf(stderr, "%s: %s\nTry 'densest --help'.\n", program_name, problem.message.c_str());
        return 2;
    }
    if (settings.help) {
        std::fputs(help_text, stdout);
        return 0;
    }
    // Called before run, and so ahead of loading the graph and the solver's allocations.
    limit_address_space();
    // Catches running out of memory where run has no handler of its own, such as in the recount or
    // the list of ids.
    try {
        return run(settings);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}
