// The human and the JSON summary of a densest run.
#include "summary.h"

#include <signal.h>

#include <algorithm>
#include <cstring>

#include "density_fraction.h"
#include "json_text.h"
#include "name_ids.h"
#include "optimality.h"
#include "text_fields.h"

namespace {

std::string json_path(const std::string& path) { return path.empty() ? "null" : json_string(path); }

std::string signal_name(int number) {
    if (number == SIGINT) return "SIGINT";
    if (number == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(number);
}

long long as_ll(int64_t value) { return static_cast<long long>(value); }

}  // namespace

const char* const densest_version = DSG_VERSION;

const char* stop_reason_name(stop_reason reason) {
    switch (reason) {
        case stop_reason::gap:
            return "gap";
        case stop_reason::iterations:
            return "iterations";
        case stop_reason::interrupt:
            return "interrupt";
        case stop_reason::time_limit:
            return "time";
        case stop_reason::optimal:
            break;
    }
    return "optimal";
}

namespace {

// The exact mode's result is the one reported (it did not fall back).
bool exact_reported(const run_summary& s) { return s.exact != nullptr && s.exact->fallback.empty(); }

// The reported set's density as a reduced fraction.
density_fraction set_fraction(const run_summary& s) {
    if (exact_reported(s)) return s.exact->density;
    const int64_t size = static_cast<int64_t>(s.run->best_set.size());
    return reduced(s.set_edges, std::max<int64_t>(size, 1));
}

// Whether the reported density is proved to be the optimum.
bool proved(const run_summary& s) {
    return optimum_proved(exact_reported(s) && s.exact->proved, set_fraction(s), s.run->last.upper);
}

std::string core_text(const exact_run_result& e) {
    return std::to_string(e.core_k) + "-core (" + std::to_string(e.core_vertices) + " vertices, " +
           std::to_string(e.core_edges) + " edges)";
}

// The human summary's "optimal" line, after its label.
std::string optimal_text(const run_summary& s) {
    if (exact_reported(s) && s.exact->proved) {
        const exact_run_result& e = *s.exact;
        return "proved by a minimum cut on the " + core_text(e) +
               (e.rounds == 1 ? "" : ", in round " + std::to_string(e.rounds));
    }
    if (proved(s)) return "proved: the upper bound equals the density";
    if (exact_reported(s)) {
        const exact_run_result& e = *s.exact;
        return "not proved: stopped after " + std::to_string(e.rounds) + " minimum cut" + (e.rounds == 1 ? "" : "s");
    }
    if (s.exact != nullptr) return "not proved: " + s.exact->fallback + "; certified gap instead";
    return "not proved (--gap asks for the certified gap only)";
}

std::string json_count(bool known, int64_t value) { return known ? std::to_string(value) : "null"; }

bool is_edge_list(const loaded_graph& g) { return g.format == input_format::edge_list; }

std::string json_column_names(const loaded_graph& g) {
    if (!is_edge_list(g) || !g.counts.header_line_skipped) return "null";
    std::string text = "[";
    for (const std::string& name : g.first_line_fields) text += (text.size() > 1 ? ", " : "") + json_string(name);
    return text + "]";
}

// The first line's fields as they were written, for the text summary;
// a field that is no clean text is shown escaped.
std::string fields_text(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& field : fields) {
        if (!text.empty()) text += ", ";
        text += field.empty() || name_problem(field) != nullptr ? shown(field) : field;
    }
    return text;
}

std::string first_line_text(const loaded_graph& g) {
    if (g.counts.header_line_skipped) return "read as column names: " + fields_text(g.first_line_fields);
    if (g.counts.count_header_skipped) {
        const std::vector<std::string>& counts = g.first_line_fields;  // "N M", two fields
        return "read as vertex and edge counts: " +
               (counts.size() == 2 ? "n = " + counts[0] + ", m = " + counts[1] : fields_text(counts));
    }
    return "read as an edge";
}

}  // namespace

void print_json_summary(std::FILE* out, const run_summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = *s.run;
    const options& o = *s.settings;
    const bool exact = exact_reported(s);
    const bool core_known = s.exact != nullptr;
    const density_fraction fraction = set_fraction(s);
    std::fprintf(out,
                 "{\"version\": %s, \"input\": %s, \"format\": %s, \"gzip\": %s, \"records\": %lld, \"self_loops_dropped\": %lld, "
                 "\"repeated_pairs_dropped\": %lld, \"comment_lines\": %lld, \"count_header_skipped\": %s, "
                 "\"header_line_skipped\": %s, \"records_with_extra_fields\": %lld, \"vertex_names\": %s, "
                 "\"n\": %lld, \"m\": %lld, \"mode\": %s, \"optimal\": %s, \"exact_fallback\": %s, "
                 "\"solver\": %s, \"threads\": %d, \"iteration_limit\": %lld, "
                 "\"gap_target\": %s, \"time_limit\": %s, \"iterations\": %lld, \"stopped_by\": %s, \"signal\": %s, "
                 "\"read_seconds\": %s, \"solve_seconds\": %s, \"reduce_seconds\": %s, \"cut_seconds\": %s, "
                 "\"core_k\": %s, \"core_vertices\": %s, \"core_edges\": %s, \"flow_rounds\": %lld, "
                 "\"set_size\": %lld, \"set_edges\": %lld, \"density_num\": %lld, \"density_den\": %lld, "
                 "\"density\": %s, \"upper_bound\": %s, \"gap\": %s, \"found_by\": %s, "
                 "\"found_at_iteration\": %lld, \"upper_improved_at_iteration\": %lld, \"output\": %s, "
                 "\"trace\": %s, \"delimiter\": %s, \"first_line\": %s, \"column_names\": %s, \"vertices\": [",
                 json_string(densest_version).c_str(), json_string(s.input_name).c_str(), json_string(format_description(g.format)).c_str(),
                 g.gzip ? "true" : "false", as_ll(g.counts.records), as_ll(g.counts.self_loops),
                 as_ll(g.counts.repeated_pairs), as_ll(g.counts.comment_lines),
                 g.counts.count_header_skipped ? "true" : "false", g.counts.header_line_skipped ? "true" : "false",
                 as_ll(g.counts.extra_field_records), g.names.empty() ? "false" : "true", as_ll(g.n), as_ll(g.m),
                 json_string(exact ? "exact" : "gap").c_str(), proved(s) ? "true" : "false",
                 core_known && !exact ? json_string(s.exact->fallback).c_str() : "null",
                 json_string(exact ? "minimum cut" : solver_name(o.solver)).c_str(), s.threads, as_ll(o.iterations),
                 exact ? "null" : json_number(o.gap).c_str(),
                 o.time_limit > 0.0 ? json_number(o.time_limit).c_str() : "null", as_ll(exact ? 0 : r.last.iteration),
                 json_string(stop_reason_name(r.stopped_by)).c_str(),
                 s.stop_signal != 0 ? json_string(signal_name(s.stop_signal)).c_str() : "null",
                 json_number(s.read_seconds).c_str(),
                 json_number(exact ? s.exact->solve_seconds : r.last.seconds).c_str(),
                 json_number(exact ? s.exact->reduce_seconds : 0.0).c_str(),
                 json_number(exact ? s.exact->cut_seconds : 0.0).c_str(),
                 json_count(core_known, core_known ? s.exact->core_k : 0).c_str(),
                 json_count(core_known, core_known ? s.exact->core_vertices : 0).c_str(),
                 json_count(core_known, core_known ? s.exact->core_edges : 0).c_str(),
                 as_ll(exact ? s.exact->rounds : 0), as_ll(static_cast<int64_t>(r.best_set.size())),
                 as_ll(s.set_edges), as_ll(fraction.num), as_ll(fraction.den), json_number(r.last.lower).c_str(),
                 json_number(r.last.upper).c_str(), json_number(r.last.gap).c_str(), json_string(r.found_by).c_str(),
                 as_ll(r.found_at), as_ll(r.upper_improved_at), json_path(o.output).c_str(),
                 json_path(o.trace).c_str(), is_edge_list(g) ? json_string(delimiter_name(g.delimiter)).c_str() : "null",
                 is_edge_list(g) ? json_string(first_line_reading(g.counts)).c_str() : "null", json_column_names(g).c_str());
    // The answer itself, so one command gives a script everything: ids as
    // numbers, names as strings.
    bool first = true;
    for (const std::string& vertex : *s.set_ids) {
        std::fputs(first ? "" : ", ", out);
        std::fputs(g.names.empty() ? vertex.c_str() : json_string(vertex).c_str(), out);
        first = false;
    }
    std::fputs("]}\n", out);
}

namespace {

// The exact mode's lines, from the method to the optimal line.
void print_exact_lines(std::FILE* out, const run_summary& s) {
    const exact_run_result& e = *s.exact;
    const certified_result& r = *s.run;
    std::fprintf(out, "method       exact: peeling by smallest degree, then minimum cuts on the core\n");
    const std::string cuts = std::to_string(e.rounds) + " minimum cut" + (e.rounds == 1 ? "" : "s");
    if (r.stopped_by == stop_reason::interrupt)
        std::fprintf(out, "stopped      by %s after %s (the best set so far)\n", signal_name(s.stop_signal).c_str(),
                     cuts.c_str());
    else if (r.stopped_by == stop_reason::time_limit)
        std::fprintf(out, "stopped      time limit %s s reached after %s\n",
                     shortest_number(s.settings->time_limit).c_str(), cuts.c_str());
    std::fprintf(out, "time         %.3f s reading, %.3f s solving, %.3f s reducing, %.3f s cutting\n",
                 s.read_seconds, e.solve_seconds, e.reduce_seconds, e.cut_seconds);
    std::fprintf(out, "densest set  %lld vertices, %lld edges\n", as_ll(static_cast<int64_t>(r.best_set.size())),
                 as_ll(s.set_edges));
    const bool whole = std::strcmp(r.found_by, "whole graph") == 0;
    std::fprintf(out, "density      %s = %lld/%lld  (%s%s)\n", shortest_number(r.last.lower).c_str(),
                 as_ll(e.density.num), as_ll(e.density.den), whole ? "the " : "found by the ", r.found_by);
    if (!e.proved) {
        // Before the peeling ended, no core number was known.
        std::fprintf(out, "upper bound  %s  (%s)\n", shortest_number(r.last.upper).c_str(),
                     whole ? "half the largest degree" : "the largest core number");
        std::fprintf(out, "gap          %.3e  (relative: (upper - density) / upper)\n", r.last.gap);
    }
}

// The certified gap's lines, from the solver to the gap.
void print_gap_lines(std::FILE* out, const run_summary& s) {
    const certified_result& r = *s.run;
    const options& o = *s.settings;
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
        case stop_reason::optimal:
            break;
    }
    std::fprintf(out, "time         %.3f s reading, %.3f s solving\n", s.read_seconds, r.last.seconds);
    std::fprintf(out, "densest set  %lld vertices, %lld edges\n", as_ll(static_cast<int64_t>(r.best_set.size())),
                 as_ll(s.set_edges));
    const std::string density = shortest_number(r.last.lower);
    if (std::strcmp(r.found_by, "whole graph") == 0)
        std::fprintf(out, "density      %s  (the whole graph)\n", density.c_str());
    else
        std::fprintf(out, "density      %s  (found by the %s in iteration %lld)\n", density.c_str(), r.found_by,
                     as_ll(r.found_at));
    std::fprintf(out, "upper bound  %s\n", shortest_number(r.last.upper).c_str());
    std::fprintf(out, "gap          %.3e  (relative: (upper - density) / upper)\n", r.last.gap);
}

}  // namespace

void print_text_summary(std::FILE* out, const run_summary& s) {
    const loaded_graph& g = *s.input;
    const options& o = *s.settings;
    const std::string delimiter = is_edge_list(g) ? std::string(", ") + delimiter_description(g.delimiter) : "";
    std::fprintf(out, "input        %s (%s%s%s%s)\n", s.input_name.c_str(), format_description(g.format),
                 g.gzip ? ", gzip" : "", delimiter.c_str(), g.names.empty() ? "" : ", vertex names");
    if (is_edge_list(g)) std::fprintf(out, "first line   %s\n", first_line_text(g).c_str());
    std::string notes;
    if (g.counts.count_header_skipped) notes += ", count header line skipped";
    if (g.counts.header_line_skipped) notes += ", header line skipped";
    if (g.counts.extra_field_records > 0)
        notes += "; fields after the endpoints (weights?) in " + std::to_string(g.counts.extra_field_records) +
                 " records ignored";
    std::fprintf(out, "conversion   %lld records, %lld self-loops and %lld repeated pairs dropped%s\n",
                 as_ll(g.counts.records), as_ll(g.counts.self_loops), as_ll(g.counts.repeated_pairs), notes.c_str());
    std::fprintf(out, "graph        %lld vertices, %lld edges\n", as_ll(g.n), as_ll(g.m));
    if (exact_reported(s))
        print_exact_lines(out, s);
    else
        print_gap_lines(out, s);
    if (s.stop_signal != 0 && s.run->stopped_by != stop_reason::interrupt)
        std::fprintf(out, "signal       %s came after the run was complete: the result is complete\n",
                     signal_name(s.stop_signal).c_str());
    std::fprintf(out, "optimal      %s\n", optimal_text(s).c_str());
    if (!o.output.empty() && o.output != "-") std::fprintf(out, "set written  %s\n", o.output.c_str());
    if (!o.trace.empty() && o.trace != "-") std::fprintf(out, "trace        %s\n", o.trace.c_str());
}
