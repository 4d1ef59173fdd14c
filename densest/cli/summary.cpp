// The human and the JSON summary of a densest run.
#include "summary.h"

#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "density_fraction.h"
#include "json_text.h"
#include "name_ids.h"
#include "optimality.h"
#include "set_edges.h"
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

bool exact_reported(const run_summary& s) { return exact_reported(*s.solved); }

// The certified gap's method on weights, whatever --solver says.
const char* const weighted_solver_name = "weighted frank-wolfe";

// The exact mode's result, when it ran.
const exact_run_result* exact_of(const run_summary& s) {
    return s.solved->exact ? &*s.solved->exact : nullptr;
}

// A weight in units as the reduced fraction of the input's terms, and
// the same as a number when it is not whole: "13/4 = 3.25", "7".
std::string weight_text(uint64_t units, uint64_t scale) {
    const weight_fraction f = weighted_density_fraction(units, 1, scale);
    if (f.den == 1) return decimal_text(f.num);
    return decimal_text(f.num) + "/" + decimal_text(f.den) + " = " +
           shortest_number(static_cast<double>(f.num) / static_cast<double>(f.den));
}

std::string core_text(const run_summary& s, const exact_run_result& e) {
    const std::string size = " (" + std::to_string(e.core_vertices) + " vertices, " + std::to_string(e.core_edges) +
                             " edges)";
    if (s.solved->weighted)
        return "weighted core of " +
               weight_text(static_cast<uint64_t>(e.core_k), s.solved->scale) + size;
    return std::to_string(e.core_k) + "-core" + size;
}

// The human summary's "optimal" line, after its label.
std::string optimal_text(const run_summary& s) {
    const exact_run_result* exact = exact_of(s);
    if (exact_reported(s) && exact->proved) {
        const exact_run_result& e = *exact;
        return "proved by a minimum cut on the " + core_text(s, e) +
               (e.rounds == 1 ? "" : ", in round " + std::to_string(e.rounds));
    }
    if (s.solved->optimal) return "proved: the upper bound equals the density";
    if (exact_reported(s)) {
        const exact_run_result& e = *exact;
        return "not proved: stopped after " + std::to_string(e.rounds) + " minimum cut" + (e.rounds == 1 ? "" : "s");
    }
    if (exact != nullptr) return "not proved: " + exact->fallback->reason + "; certified gap instead";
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

namespace {

// The JSON summary's fields before the set, in the order written.
std::vector<json_field> json_fields(const run_summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = s.solved->run;
    const options& o = *s.settings;
    const bool exact = exact_reported(s);
    const exact_run_result* e = exact_of(s);
    const bool core_known = e != nullptr;
    const density_fraction fraction = s.solved->density;
    const bool weighted = s.solved->weighted;
    const auto count = [](int64_t value) { return std::to_string(value); };
    std::vector<json_field> fields = {
        {"version", json_string(densest_version)},
        {"input", json_string(s.input_name)},
        {"format", json_string(format_description(g.format))},
        {"gzip", json_bool(g.gzip)},
        {"records", count(g.counts.records)},
        {"self_loops_dropped", count(g.counts.self_loops)},
        {"repeated_pairs_dropped", count(g.counts.repeated_pairs)},
        {"comment_lines", count(g.counts.comment_lines)},
        {"count_header_skipped", json_bool(g.counts.count_header_skipped)},
        {"header_line_skipped", json_bool(g.counts.header_line_skipped)},
        {"records_with_extra_fields", count(g.counts.extra_field_records)},
        {"vertex_names", json_bool(!g.names.empty())},
        {"n", count(g.n)},
        {"m", count(g.m)},
        {"mode", json_string(exact ? "exact" : "gap")},
        {"optimal", json_bool(s.solved->optimal)},
        {"exact_fallback", core_known && !exact ? json_string(e->fallback->reason) : "null"},
        {"solver", json_string(exact ? "minimum cut" : weighted ? weighted_solver_name : solver_name(o.solver))},
        {"threads", std::to_string(s.solved->threads)},
        {"iteration_limit", count(o.iterations)},
        {"gap_target", exact ? "null" : json_number(o.gap)},
        {"time_limit", o.time_limit > 0.0 ? json_number(o.time_limit) : "null"},
        {"iterations", count(s.solved->iterations)},
        {"stopped_by", json_string(stop_reason_name(r.stopped_by))},
        {"signal", s.stop_signal != 0 ? json_string(signal_name(s.stop_signal)) : "null"},
        {"read_seconds", json_number(s.read_seconds)},
        // The peeling's time in the exact mode, the solver's otherwise.
        {"solve_seconds", json_number(exact ? e->peel_seconds : r.last.seconds)},
        {"reduce_seconds", json_number(exact ? e->reduce_seconds : 0.0)},
        {"cut_seconds", json_number(exact ? e->cut_seconds : 0.0)},
        {"core_k", json_count(core_known, core_known ? e->core_k : 0)},
        {"core_vertices", json_count(core_known, core_known ? e->core_vertices : 0)},
        {"core_edges", json_count(core_known, core_known ? e->core_edges : 0)},
        {"flow_rounds", count(s.solved->rounds)},
        {"set_size", count(static_cast<int64_t>(r.best_set.size()))},
        {"set_edges", count(s.solved->set_edges)},
        // A weighted run's in the input's terms, which may pass 64 bits.
        {"density_num", weighted ? decimal_text(s.solved->weighted_density.num) : count(fraction.num)},
        {"density_den", weighted ? decimal_text(s.solved->weighted_density.den) : count(fraction.den)},
        {"density", json_number(r.last.lower)},
        {"upper_bound", json_number(r.last.upper)},
        {"gap", json_number(r.last.gap)},
        {"found_by", json_string(set_source_name(r.found_by))},
        {"found_at_iteration", count(r.found_at)},
        {"upper_improved_at_iteration", count(r.upper_improved_at)},
        {"output", json_path(o.output)},
        {"trace", json_path(o.trace)},
        {"edges", json_path(o.edges)},
        {"delimiter", is_edge_list(g) ? json_string(delimiter_name(g.delimiter)) : "null"},
        {"first_line", is_edge_list(g) ? json_string(first_line_reading(g.counts)) : "null"},
        {"column_names", json_column_names(g)},
    };
    if (weighted) {
        // Only a weighted run has these, so an unweighted one's object is
        // as it always was; placed after "m".
        const weight_fraction total = weighted_density_fraction(s.solved->total_units, 1, s.solved->scale);
        const weight_fraction set = weighted_density_fraction(s.solved->set_units, 1, s.solved->scale);
        const std::vector<json_field> weight_fields = {
            {"weighted", "true"},
            {"weight_scale", std::to_string(s.solved->scale)},
            {"total_weight_num", decimal_text(total.num)},
            {"total_weight_den", decimal_text(total.den)},
            {"set_weight_num", decimal_text(set.num)},
            {"set_weight_den", decimal_text(set.den)},
        };
        const auto after_m = std::find_if(fields.begin(), fields.end(),
                                          [](const json_field& f) { return std::strcmp(f.key, "m") == 0; });
        fields.insert(after_m + 1, weight_fields.begin(), weight_fields.end());
    }
    return fields;
}

}  // namespace

void print_json_summary(std::FILE* out, const run_summary& s) {
    const loaded_graph& g = *s.input;
    std::fputc('{', out);
    print_json_members(out, json_fields(s));
    std::fputs(", \"vertices\": [", out);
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

// How many of the set's vertices the text summary shows.
constexpr size_t vertices_shown = 10;

// The set's first vertices in the order written, so that a person sees
// the answer without opening a file; where the rest is, when there is more.
void print_first_vertices(std::FILE* out, const run_summary& s) {
    const std::vector<std::string>& ids = *s.set_ids;
    if (ids.empty()) return;
    const size_t shown_count = std::min(ids.size(), vertices_shown);
    // Names are quoted as in the edges file, so that one with a comma
    // cannot read as two.
    std::string text;
    for (size_t i = 0; i < shown_count; ++i)
        text += (i == 0 ? "" : ", ") + (s.input->names.empty() ? ids[i] : edge_field(ids[i]));
    if (shown_count < ids.size()) {
        const std::string& output = s.settings->output;
        text += ", ... (all " +
                (output.empty() ? std::string("with --output FILE")
                                : output == "-" ? std::string("on standard output") : "in " + output) +
                ")";
    }
    std::fprintf(out, "vertices     %s\n", text.c_str());
}

// The set's size (and weight), and its first vertices.
void print_set_lines(std::FILE* out, const run_summary& s) {
    const std::string weight =
        s.solved->weighted ? ", weight " + weight_text(s.solved->set_units, s.solved->scale) : "";
    std::fprintf(out, "densest set  %lld vertices, %lld edges%s\n",
                 as_ll(static_cast<int64_t>(s.solved->run.best_set.size())), as_ll(s.solved->set_edges),
                 weight.c_str());
    print_first_vertices(out, s);
}

// The exact mode's lines, from the method to the optimal line.
void print_exact_lines(std::FILE* out, const run_summary& s) {
    const exact_run_result& e = *s.solved->exact;
    const certified_result& r = s.solved->run;
    const bool weighted = s.solved->weighted;
    std::fprintf(out, "method       exact: peeling by smallest %s, then minimum cuts on the %score\n",
                 weighted ? "weighted degree" : "degree", weighted ? "weighted " : "");
    const std::string cuts = std::to_string(e.rounds) + " minimum cut" + (e.rounds == 1 ? "" : "s");
    if (r.stopped_by == stop_reason::interrupt)
        std::fprintf(out, "stopped      by %s after %s (the best set so far)\n", signal_name(s.stop_signal).c_str(),
                     cuts.c_str());
    else if (r.stopped_by == stop_reason::time_limit)
        std::fprintf(out, "stopped      time limit %s s reached after %s\n",
                     shortest_number(s.settings->time_limit).c_str(), cuts.c_str());
    std::fprintf(out, "time         %.3f s reading, %.3f s solving, %.3f s reducing, %.3f s cutting\n",
                 s.read_seconds, e.peel_seconds, e.reduce_seconds, e.cut_seconds);
    print_set_lines(out, s);
    const bool whole = r.found_by == set_source::whole_graph;
    // A weighted density's fraction is in the input's terms (the scale's
    // units taken out), and may need more than 64 bits.
    const std::string fraction =
        weighted ? decimal_text(s.solved->weighted_density.num) + "/" + decimal_text(s.solved->weighted_density.den)
                 : std::to_string(e.density.num) + "/" + std::to_string(e.density.den);
    std::fprintf(out, "density      %s = %s  (%s%s)\n", shortest_number(r.last.lower).c_str(), fraction.c_str(),
                 whole ? "the " : "found by the ", set_source_name(r.found_by));
    if (!e.proved) {
        // Before the peeling ended, no core number was known.
        std::fprintf(out, "upper bound  %s  (%s)\n", shortest_number(r.last.upper).c_str(),
                     whole ? (weighted ? "half the largest weighted degree" : "half the largest degree")
                           : (weighted ? "the largest weighted core number" : "the largest core number"));
        std::fprintf(out, "gap          %.3e  (relative: (upper - density) / upper)\n", r.last.gap);
    }
}

// The certified gap's lines, from the solver to the gap.
void print_gap_lines(std::FILE* out, const run_summary& s) {
    const certified_result& r = s.solved->run;
    const options& o = *s.settings;
    const int threads = s.solved->threads;
    if (s.solved->weighted)
        std::fprintf(out, "solver       %s, 1 thread\n", weighted_solver_name);
    else if (o.solver == solver_kind::fista_parallel)
        std::fprintf(out, "solver       %s, %d thread%s\n", solver_name(o.solver), threads, threads == 1 ? "" : "s");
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
    print_set_lines(out, s);
    const std::string density =
        shortest_number(r.last.lower) +
        (s.solved->weighted ? " = " + decimal_text(s.solved->weighted_density.num) + "/" +
                                  decimal_text(s.solved->weighted_density.den)
                            : std::string());
    if (r.found_by == set_source::whole_graph)
        std::fprintf(out, "density      %s  (the whole graph)\n", density.c_str());
    else
        std::fprintf(out, "density      %s  (found by the %s in iteration %lld)\n", density.c_str(), set_source_name(r.found_by),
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
        notes += o.weighted ? "; fields after the endpoints and the weight in " +
                                  std::to_string(g.counts.extra_field_records) + " records ignored"
                            : "; fields after the endpoints (weights?) in " +
                                  std::to_string(g.counts.extra_field_records) +
                                  " records ignored (--weighted reads the third as the edge's weight)";
    if (o.weighted || g.format == input_format::bin32w)
        std::fprintf(out,
                     "conversion   %lld records, %lld self-loops (their weights added to their vertices) and %lld "
                     "repeated pairs (their weights added to the edge)%s\n",
                     as_ll(g.counts.records), as_ll(g.counts.self_loops), as_ll(g.counts.repeated_pairs),
                     notes.c_str());
    else
        std::fprintf(out, "conversion   %lld records, %lld self-loops and %lld repeated pairs dropped%s\n",
                     as_ll(g.counts.records), as_ll(g.counts.self_loops), as_ll(g.counts.repeated_pairs),
                     notes.c_str());
    std::fprintf(out, "graph        %lld vertices, %lld edges\n", as_ll(g.n), as_ll(g.m));
    if (s.solved->weighted) {
        const graph_weights& w = g.weights;
        const char* kinds = has_edge_weights(w) && has_vertex_weights(w) ? "edge and vertex weights"
                            : has_vertex_weights(w)                      ? "vertex weights (edges weigh 1)"
                                                                         : "edge weights";
        std::fprintf(out, "weights      %s, total %s\n", kinds, weight_text(s.solved->total_units, w.scale).c_str());
    }
    if (exact_reported(s))
        print_exact_lines(out, s);
    else
        print_gap_lines(out, s);
    if (s.stop_signal != 0 && s.solved->run.stopped_by != stop_reason::interrupt)
        std::fprintf(out, "signal       %s came after the run was complete: the result is complete\n",
                     signal_name(s.stop_signal).c_str());
    std::fprintf(out, "optimal      %s\n", optimal_text(s).c_str());
    if (!o.output.empty() && o.output != "-") std::fprintf(out, "set written  %s\n", o.output.c_str());
    if (!o.trace.empty() && o.trace != "-") std::fprintf(out, "trace        %s\n", o.trace.c_str());
    if (!o.edges.empty() && o.edges != "-") std::fprintf(out, "edges        %s\n", o.edges.c_str());
}
