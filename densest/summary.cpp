// The human and the JSON summary of a densest run.
#include "summary.h"

#include <signal.h>

#include <cstring>

#include "json_text.h"

namespace {

// Renders a finished run in two forms: one JSON object on a single line for scripts, and aligned,
// labelled lines for people. Both printers read the loaded graph, the solver's result and the
// settings through pointers in the summary, which must be set and stay valid for the whole call.
// They share the small converters here, and the figures arrive already computed. Only the JSON
// form lists the vertices of the set, and it writes a path that was not given as a bare null.
std::string json_path(const std::string& path) { return path.empty() ? "null" : json_string(path); }

// Any number other than the two handled signals still gives readable text, so 0 becomes "signal
// 0".
std::string signal_name(int number) {
    if (number == SIGINT) return "SIGINT";
    if (number == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(number);
}

// int64_t is long on some platforms and long long on others, while %lld demands long long exactly;
// the cast keeps every format string here portable.
long long as_ll(int64_t value) { return static_cast<long long>(value); }

}  // namespace

const char* const densest_version = DSG_VERSION;

// The switch has no default, so a compiler can warn when a new reason lacks a name. time_limit
// leaves by break so that the function ends in a return on every path.
const char* stop_reason_name(stop_reason reason) {
    switch (reason) {
        case stop_reason::gap:
            return "gap";
        case stop_reason::iterations:
            return "iterations";
        case stop_reason::interrupt:
            return "interrupt";
        case stop_reason::time_limit:
            break;
    }
    return "time";
}

void print_json_summary(std::FILE* out, const run_summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = *s.run;
    const options& o = *s.settings;
    // Arguments must follow the order of the placeholders, as keys and values are matched by
    // position alone. Text values have no quotes in the format because json_string adds them. The
    // temporary strings behind c_str() live until fprintf returns. The vertices array is left open
    // here.
    std::fprintf(out,
                 "{\"version\": %s, \"input\": %s, \"format\": %s, \"gzip\": %s, \"records\": %lld, \"self_loops_dropped\": %lld, "
                 "\"repeated_pairs_dropped\": %lld, \"comment_lines\": %lld, \"count_header_skipped\": %s, "
                 "\"n\": %lld, \"m\": %lld, \"solver\": %s, \"threads\": %d, \"iteration_limit\": %lld, "
                 "\"gap_target\": %s, \"time_limit\": %s, \"iterations\": %lld, \"stopped_by\": %s, "
                 "\"read_seconds\": %s, \"solve_seconds\": %s, \"set_size\": %lld, \"set_edges\": %lld, "
                 "\"density\": %s, \"upper_bound\": %s, \"gap\": %s, \"found_by\": %s, "
                 "\"found_at_iteration\": %lld, \"upper_improved_at_iteration\": %lld, \"output\": %s, "
                 "\"trace\": %s, \"vertices\": [",
                 json_string(densest_version).c_str(), json_string(s.input_name).c_str(), json_string(format_description(g.format)).c_str(),
                 g.gzip ? "true" : "false", as_ll(g.counts.records), as_ll(g.counts.self_loops),
                 as_ll(g.counts.repeated_pairs), as_ll(g.counts.comment_lines),
                 g.counts.count_header_skipped ? "true" : "false", as_ll(g.n), as_ll(g.m),
                 json_string(solver_name(o.solver)).c_str(), s.threads, as_ll(o.iterations),
                 json_number(o.gap).c_str(), o.time_limit > 0.0 ? json_number(o.time_limit).c_str() : "null",
                 as_ll(r.last.iteration), json_string(stop_reason_name(r.stopped_by)).c_str(),
                 json_number(s.read_seconds).c_str(), json_number(r.last.seconds).c_str(),
                 as_ll(static_cast<int64_t>(r.best_set.size())), as_ll(s.set_edges), json_number(r.last.lower).c_str(),
                 json_number(r.last.upper).c_str(), json_number(r.last.gap).c_str(), json_string(r.found_by).c_str(),
                 as_ll(r.found_at), as_ll(r.upper_improved_at), json_path(o.output).c_str(),
                 json_path(o.trace).c_str());
    // The answer itself, so one command gives a script everything.
    bool first = true;
    // The separator goes before every id but the first: 3, 7, 9 prints as "3, 7, 9" and an empty
    // set leaves "[]". set_size was taken from best_set, so set_ids needs one id per member for
    // the two to agree.
    for (const uint64_t id : *s.set_ids) {
        std::fprintf(out, first ? "%llu" : ", %llu", static_cast<unsigned long long>(id));
        first = false;
    }
    std::fputs("]}\n", out);
}

void print_text_summary(std::FILE* out, const run_summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = *s.run;
    const options& o = *s.settings;
    std::fprintf(out, "input        %s (%s%s)\n", s.input_name.c_str(), format_description(g.format),
                 g.gzip ? ", gzip" : "");
    std::fprintf(out, "conversion   %lld records, %lld self-loops and %lld repeated pairs dropped%s\n",
                 as_ll(g.counts.records), as_ll(g.counts.self_loops), as_ll(g.counts.repeated_pairs),
                 g.counts.count_header_skipped ? ", count header line skipped" : "");
    std::fprintf(out, "graph        %lld vertices, %lld edges\n", as_ll(g.n), as_ll(g.m));
    // The thread count is shown for the parallel solver only; the JSON form gives it for every
    // solver.
    if (o.solver == solver_kind::fista_parallel)
        std::fprintf(out, "solver       %s, %d thread%s\n", solver_name(o.solver), s.threads, s.threads == 1 ? "" : "s");
    else
        std::fprintf(out, "solver       %s\n", solver_name(o.solver));
    const long long iterations = as_ll(r.last.iteration);
    switch (r.stopped_by) {
        case stop_reason::gap:
            std::fprintf(out, "stopped      gap %.3e <= %g after %lld iterations\n", r.last.gap, o.gap, iterations);
            break;
        case stop_reason::iterations:
            // The ">" follows from the stop reason alone and is not tested here, so a run that
            // meets its gap on the last allowed iteration must report gap instead.
            std::fprintf(out, "stopped      iteration limit %lld reached, gap %.3e > %g\n", as_ll(o.iterations),
                         r.last.gap, o.gap);
            break;
        case stop_reason::interrupt:
            std::fprintf(out, "stopped      by %s after %lld iterations, gap %.3e (the best set so far)\n",
                         signal_name(s.stop_signal).c_str(), iterations, r.last.gap);
            break;
        case stop_reason::time_limit:
            std::fprintf(out, "stopped      time limit %s s reached after %lld iterations, gap %.3e\n",
                         shortest_number(o.time_limit).c_str(), iterations, r.last.gap);
            break;
    }
    std::fprintf(out, "time         %.3f s reading, %.3f s solving\n", s.read_seconds, r.last.seconds);
    std::fprintf(out, "densest set  %lld vertices, %lld edges\n", as_ll(static_cast<int64_t>(r.best_set.size())),
                 as_ll(s.set_edges));
    const std::string density = shortest_number(r.last.lower);
    // strcmp compares the characters, where == would compare addresses. The text must stay
    // identical to what the solver stores in found_by, or a whole-graph answer would be printed
    // with an iteration number.
    if (std::strcmp(r.found_by, "whole graph") == 0)
        std::fprintf(out, "density      %s  (the whole graph)\n", density.c_str());
    else
        std::fprintf(out, "density      %s  (found by the %s in iteration %lld)\n", density.c_str(), r.found_by,
                     as_ll(r.found_at));
    std::fprintf(out, "upper bound  %s\n", shortest_number(r.last.upper).c_str());
    // With an upper bound of 2.5 and a density of 2, the gap is 0.5 / 2.5 and prints as 2.000e-01.
    std::fprintf(out, "gap          %.3e  (relative: (upper - density) / upper)\n", r.last.gap);
    // An output of "-" is not reported as a written file, though the JSON form passes it on
    // unchanged.
    if (!o.output.empty() && o.output != "-") std::fprintf(out, "set written  %s\n", o.output.c_str());
    if (!o.trace.empty()) std::fprintf(out, "trace        %s\n", o.trace.c_str());
}
