// The human and the JSON summary of a densest run.
#include "summary.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "density_fraction.h"
#include "json_text.h"
#include "name_ids.h"
#include "optimality.h"
#include "set_edges.h"
#include "summary_fields.h"
#include "text_fields.h"

namespace {

std::string json_path(const std::string& path) { return path.empty() ? "null" : json_string(path); }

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

std::string input_text(const run_summary& s) {
    const loaded_graph& g = *s.input;
    const std::string delimiter = is_edge_list(g) ? std::string(", ") + delimiter_description(g.delimiter) : "";
    return s.input_name + " (" + format_description(g.format) + (g.gzip ? ", gzip" : "") + delimiter +
           (g.names.empty() ? "" : ", vertex names") + ")";
}

std::string conversion_text(const run_summary& s) {
    const loaded_graph& g = *s.input;
    const options& o = *s.settings;
    std::string notes;
    if (g.counts.count_header_skipped) notes += ", count header line skipped";
    if (g.counts.header_line_skipped) notes += ", header line skipped";
    if (g.counts.extra_field_records > 0)
        notes += o.weighted
                     ? "; fields after the endpoints and the weight in " +
                           std::to_string(g.counts.extra_field_records) + " records ignored"
                     : "; fields after the endpoints (weights?) in " + std::to_string(g.counts.extra_field_records) +
                           " records ignored (--weighted reads the third as the edge's weight)";
    const std::string counts =
        std::to_string(g.counts.records) + " records, " + std::to_string(g.counts.self_loops) + " self-loops";
    if (o.weighted || g.format == input_format::bin32w)
        return counts + " (their weights added to their vertices) and " + std::to_string(g.counts.repeated_pairs) +
               " repeated pairs (their weights added to the edge)" + notes;
    return counts + " and " + std::to_string(g.counts.repeated_pairs) + " repeated pairs dropped" + notes;
}

std::string weights_text(const run_summary& s) {
    const graph_weights& w = s.input->weights;
    const char* kinds = has_edge_weights(w) && has_vertex_weights(w) ? "edge and vertex weights"
                        : has_vertex_weights(w)                      ? "vertex weights (edges weigh 1)"
                                                                     : "edge weights";
    return std::string(kinds) + ", total " + weight_text(s.solved->total_units, w.scale);
}

// The exact mode's method, or the certified gap's solver.
std::vector<text_line> method_lines(const run_summary& s) {
    const bool weighted = s.solved->weighted;
    if (exact_reported(s))
        return one_line("method", std::string("exact: peeling by smallest ") +
                                      (weighted ? "weighted degree" : "degree") + ", then minimum cuts on the " +
                                      (weighted ? "weighted " : "") + "core");
    const options& o = *s.settings;
    const int threads = s.solved->threads;
    if (weighted) return one_line("solver", std::string(weighted_solver_name) + ", 1 thread");
    if (o.solver == solver_kind::fista_parallel)
        return one_line("solver", std::string(solver_name(o.solver)) + ", " + std::to_string(threads) + " thread" +
                                      (threads == 1 ? "" : "s"));
    return one_line("solver", solver_name(o.solver));
}

// Why the run stopped, when it stopped before its end.
std::vector<text_line> stopped_lines(const run_summary& s) {
    const certified_result& r = s.solved->run;
    const options& o = *s.settings;
    if (exact_reported(s)) {
        const exact_run_result& e = *s.solved->exact;
        const std::string cuts = std::to_string(e.rounds) + " minimum cut" + (e.rounds == 1 ? "" : "s");
        if (r.stopped_by == stop_reason::interrupt)
            return one_line("stopped",
                            "by " + signal_name(s.stop_signal) + " after " + cuts + " (the best set so far)");
        if (r.stopped_by == stop_reason::time_limit)
            return one_line("stopped", "time limit " + shortest_number(o.time_limit) + " s reached after " + cuts);
        return {};
    }
    const long long iterations = as_ll(r.last.iteration);
    switch (r.stopped_by) {
        case stop_reason::gap:
            return one_line("stopped",
                            printf_text("gap %.3e <= %g after %lld iterations", r.last.gap, o.gap, iterations));
        case stop_reason::iterations:
            return one_line("stopped", printf_text("iteration limit %lld reached, gap %.3e > %g", as_ll(o.iterations),
                                                   r.last.gap, o.gap));
        case stop_reason::interrupt:
            return one_line("stopped", printf_text("by %s after %lld iterations, gap %.3e (the best set so far)",
                                                   signal_name(s.stop_signal).c_str(), iterations, r.last.gap));
        case stop_reason::time_limit:
            return one_line("stopped", printf_text("time limit %s s reached after %lld iterations, gap %.3e",
                                                   shortest_number(o.time_limit).c_str(), iterations, r.last.gap));
        case stop_reason::optimal:
            break;
    }
    return {};
}

std::string time_text(const run_summary& s) {
    if (exact_reported(s)) {
        const exact_run_result& e = *s.solved->exact;
        return printf_text("%.3f s reading, %.3f s solving, %.3f s reducing, %.3f s cutting", s.read_seconds,
                           e.peel_seconds, e.reduce_seconds, e.cut_seconds);
    }
    return printf_text("%.3f s reading, %.3f s solving", s.read_seconds, s.solved->run.last.seconds);
}

// The set's size (and weight).
std::string set_text(const run_summary& s) {
    const std::string weight =
        s.solved->weighted ? ", weight " + weight_text(s.solved->set_units, s.solved->scale) : "";
    return std::to_string(s.solved->run.best_set.size()) + " vertices, " + std::to_string(s.solved->set_edges) +
           " edges" + weight;
}

// How many of the set's vertices the text summary shows.
constexpr size_t vertices_shown = 10;

// The set's first vertices in the order written, so that a person sees
// the answer without opening a file; where the rest is, when there is more.
std::vector<text_line> first_vertices_lines(const run_summary& s) {
    const std::vector<std::string>& ids = *s.set_ids;
    if (ids.empty()) return {};
    const size_t shown_count = std::min(ids.size(), vertices_shown);
    // Names are quoted as in the edges file, so that one with a comma
    // cannot read as two.
    std::string text;
    for (size_t i = 0; i < shown_count; ++i)
        text += (i == 0 ? "" : ", ") + (s.input->names.empty() ? ids[i] : edge_field(ids[i]));
    if (shown_count < ids.size()) {
        const std::string& output = s.settings->output;
        text += ", ... (all " +
                (output.empty()  ? std::string("with --output FILE")
                 : output == "-" ? std::string("on standard output")
                                 : "in " + output) +
                ")";
    }
    return one_line("vertices", text);
}

std::string density_text(const run_summary& s) {
    const certified_result& r = s.solved->run;
    const bool weighted = s.solved->weighted;
    const bool whole = r.found_by == set_source::whole_graph;
    // A weighted density's fraction is in the input's terms (the scale's
    // units taken out), and may need more than 64 bits.
    const std::string weighted_fraction =
        decimal_text(s.solved->weighted_density.num) + "/" + decimal_text(s.solved->weighted_density.den);
    if (exact_reported(s)) {
        const exact_run_result& e = *s.solved->exact;
        const std::string fraction =
            weighted ? weighted_fraction : std::to_string(e.density.num) + "/" + std::to_string(e.density.den);
        return shortest_number(r.last.lower) + " = " + fraction + "  (" + (whole ? "the " : "found by the ") +
               set_source_name(r.found_by) + ")";
    }
    const std::string density = shortest_number(r.last.lower) + (weighted ? " = " + weighted_fraction : std::string());
    if (whole) return density + "  (the whole graph)";
    return density + "  (found by the " + set_source_name(r.found_by) + " in iteration " + std::to_string(r.found_at) +
           ")";
}

// The upper bound and the gap are shown unless the exact mode proved the set.
bool bounds_shown(const run_summary& s) { return !exact_reported(s) || !s.solved->exact->proved; }

std::string upper_bound_text(const run_summary& s) {
    const certified_result& r = s.solved->run;
    const std::string upper = shortest_number(r.last.upper);
    if (!exact_reported(s)) return upper;
    // Before the peeling ended, no core number was known.
    const bool weighted = s.solved->weighted;
    return upper + "  (" +
           (r.found_by == set_source::whole_graph
                ? (weighted ? "half the largest weighted degree" : "half the largest degree")
                : (weighted ? "the largest weighted core number" : "the largest core number")) +
           ")";
}

std::string gap_text(const run_summary& s) {
    return printf_text("%.3e  (relative: (upper - density) / upper)", s.solved->run.last.gap);
}

// A file the summary names, when it is one (not standard output).
std::vector<text_line> file_line(const char* label, const std::string& path) {
    return line_if(!path.empty() && path != "-", label, path);
}

// The summary's entries: every JSON member before the set, in the order
// written, and every text line, at the place of the first member it shows.
// The set's vertices close the JSON object (print_json_summary writes them
// as they are read, not as one text); the text shows the first of them
// after the set's size.
std::vector<summary_field> summary_fields(const run_summary& s) {
    const loaded_graph& g = *s.input;
    const certified_result& r = s.solved->run;
    const options& o = *s.settings;
    const bool exact = exact_reported(s);
    const exact_run_result* e = exact_of(s);
    const bool core_known = e != nullptr;
    const density_fraction fraction = s.solved->density;
    const bool weighted = s.solved->weighted;
    const auto count = [](int64_t value) { return std::to_string(value); };
    std::vector<summary_field> fields = {
        member("version", json_string(densest_version)),
        member("input", json_string(s.input_name), one_line("input", input_text(s))),
        // The reading of the first line and the delimiter are members near
        // the end of the object; the text shows them first.
        text_only(line_if(is_edge_list(g), "first line", first_line_text(g))),
        member("format", json_string(format_description(g.format))),
        member("gzip", json_bool(g.gzip)),
        member("records", count(g.counts.records), one_line("conversion", conversion_text(s))),
        member("self_loops_dropped", count(g.counts.self_loops)),
        member("repeated_pairs_dropped", count(g.counts.repeated_pairs)),
        member("comment_lines", count(g.counts.comment_lines)),
        member("count_header_skipped", json_bool(g.counts.count_header_skipped)),
        member("header_line_skipped", json_bool(g.counts.header_line_skipped)),
        member("records_with_extra_fields", count(g.counts.extra_field_records)),
        member("vertex_names", json_bool(!g.names.empty())),
        member("n", count(g.n),
               one_line("graph", std::to_string(g.n) + " vertices, " + std::to_string(g.m) + " edges")),
        member("m", count(g.m)),
    };
    if (weighted) {
        // Only a weighted run has these, so an unweighted one's summaries
        // are as they always were.
        const weight_fraction total = weighted_density_fraction(s.solved->total_units, 1, s.solved->scale);
        const weight_fraction set = weighted_density_fraction(s.solved->set_units, 1, s.solved->scale);
        fields.push_back(member("weighted", "true", one_line("weights", weights_text(s))));
        fields.push_back(member("weight_scale", std::to_string(s.solved->scale)));
        fields.push_back(member("total_weight_num", decimal_text(total.num)));
        fields.push_back(member("total_weight_den", decimal_text(total.den)));
        fields.push_back(member("set_weight_num", decimal_text(set.num)));
        fields.push_back(member("set_weight_den", decimal_text(set.den)));
    }
    std::vector<summary_field> rest = {
        member("mode", json_string(exact ? "exact" : "gap")),
        member("optimal", json_bool(s.solved->optimal)),
        member("exact_fallback", core_known && !exact ? json_string(e->fallback->reason) : "null"),
        member("solver",
               json_string(exact      ? "minimum cut"
                           : weighted ? weighted_solver_name
                                      : solver_name(o.solver)),
               method_lines(s)),
        member("threads", std::to_string(s.solved->threads)),
        member("iteration_limit", count(o.iterations)),
        member("gap_target", exact ? "null" : json_number(o.gap)),
        member("time_limit", o.time_limit > 0.0 ? json_number(o.time_limit) : "null"),
        member("iterations", count(s.solved->iterations)),
        member("stopped_by", json_string(stop_reason_name(r.stopped_by)), stopped_lines(s)),
        member("signal", s.stop_signal != 0 ? json_string(signal_name(s.stop_signal)) : "null"),
        member("read_seconds", json_number(s.read_seconds), one_line("time", time_text(s))),
        // The peeling's time in the exact mode, the solver's otherwise.
        member("solve_seconds", json_number(exact ? e->peel_seconds : r.last.seconds)),
        member("reduce_seconds", json_number(exact ? e->reduce_seconds : 0.0)),
        member("cut_seconds", json_number(exact ? e->cut_seconds : 0.0)),
        member("core_k", json_count(core_known, core_known ? e->core_k : 0)),
        member("core_vertices", json_count(core_known, core_known ? e->core_vertices : 0)),
        member("core_edges", json_count(core_known, core_known ? e->core_edges : 0)),
        member("flow_rounds", count(s.solved->rounds)),
        member("set_size", count(static_cast<int64_t>(r.best_set.size())), one_line("densest set", set_text(s))),
        member("set_edges", count(s.solved->set_edges)),
        text_only(first_vertices_lines(s)),
        // A weighted run's in the input's terms, which may pass 64 bits.
        member("density_num", weighted ? decimal_text(s.solved->weighted_density.num) : count(fraction.num)),
        member("density_den", weighted ? decimal_text(s.solved->weighted_density.den) : count(fraction.den)),
        member("density", json_number(r.last.lower), one_line("density", density_text(s))),
        member("upper_bound", json_number(r.last.upper), line_if(bounds_shown(s), "upper bound", upper_bound_text(s))),
        member("gap", json_number(r.last.gap), line_if(bounds_shown(s), "gap", gap_text(s))),
        // The signal and the optimal lines come after the figures they
        // are about, though their members stand before them in the JSON.
        text_only(line_if(s.stop_signal != 0 && r.stopped_by != stop_reason::interrupt, "signal",
                          signal_name(s.stop_signal) + " came after the run was complete: the result is complete")),
        text_only(one_line("optimal", optimal_text(s))),
        member("found_by", json_string(set_source_name(r.found_by))),
        member("found_at_iteration", count(r.found_at)),
        member("upper_improved_at_iteration", count(r.upper_improved_at)),
        member("output", json_path(o.output), file_line("set written", o.output)),
        member("trace", json_path(o.trace), file_line("trace", o.trace)),
        member("edges", json_path(o.edges), file_line("edges", o.edges)),
        member("delimiter", is_edge_list(g) ? json_string(delimiter_name(g.delimiter)) : "null"),
        member("first_line", is_edge_list(g) ? json_string(first_line_reading(g.counts)) : "null"),
        member("column_names", json_column_names(g)),
    };
    fields.insert(fields.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return fields;
}

}  // namespace

void print_json_summary(std::FILE* out, const run_summary& s) {
    const loaded_graph& g = *s.input;
    std::fputc('{', out);
    print_json_members(out, summary_fields(s));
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

void print_text_summary(std::FILE* out, const run_summary& s) { print_text_lines(out, summary_fields(s)); }
