// The files and summaries of region_report.h.
#include "region_report.h"

#include <signal.h>

#include <algorithm>

#include "density_fraction.h"
#include "json_text.h"
#include "set_edges.h"
#include "summary.h"
#include "weighted_exact_run.h"

namespace {

long long as_ll(int64_t value) { return static_cast<long long>(value); }

// How many levels or sets the text summary lists.
constexpr size_t rows_shown = 10;

std::string signal_text(int number) {
    if (number == SIGINT) return "SIGINT";
    if (number == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(number);
}

// One row of either kind. The density is in the input's terms: with
// weights, units over scale times vertices (graph_weights.h); `weight` is
// the level's or set's weight, likewise (weighted rows only).
struct region_row {
    int64_t vertices = 0;
    int64_t edges = 0;
    weight_fraction density;
    weight_fraction weight;
    bool proved = true;
    double upper = 0.0;  // not proved: the bound on the optimum
};

bool weighted_run(const region_summary& s) { return weighted(s.input->weights); }

std::vector<region_row> rows_of(const region_summary& s) {
    std::vector<region_row> rows;
    const auto as_wide = [](const density_fraction& f) {
        return weight_fraction{static_cast<uint64_t>(f.num), static_cast<uint64_t>(f.den)};
    };
    const uint64_t scale = s.input->weights.scale;
    const auto row = [&](int64_t vertices, int64_t edges, uint64_t units, const density_fraction& density,
                         bool proved, double upper) {
        rows.push_back({vertices, edges,
                        weighted_run(s) ? weighted_density_fraction(units, vertices, scale) : as_wide(density),
                        weighted_density_fraction(units, 1, scale), proved, upper});
    };
    if (s.levels != nullptr)
        for (const density_level& level : s.levels->found.levels)
            row(level.vertices, level.edges, level.units, level.density, level.proved, level.upper);
    else
        for (const dense_set& set : s.sets->found.sets)
            row(static_cast<int64_t>(set.members.size()), set.edges, set.units, set.density, set.proved, set.upper);
    return rows;
}

std::string fraction_text(const weight_fraction& f) { return decimal_text(f.num) + "/" + decimal_text(f.den); }

const region_run_figures& figures_of(const region_summary& s) {
    return s.levels != nullptr ? s.levels->run : s.sets->run;
}

// Whether the run gave everything it was asked for.
bool whole_answer(const region_summary& s) {
    if (s.levels != nullptr) {
        const decomposition& d = s.levels->found;
        return d.complete || (s.settings->levels > 0 && static_cast<int64_t>(d.levels.size()) >= s.settings->levels);
    }
    const top_sets& t = s.sets->found;
    return t.no_edges_left || static_cast<int64_t>(t.sets.size()) >= s.settings->top;
}

// Why the top sets ended before the count asked: with weights, edges of
// weight 0 may be left.
const char* no_edges_left_text(const region_summary& s) {
    return weighted_run(s) ? "the graph left weighs nothing after the last" : "no edge left after the last";
}

// The decomposition ended at a level its cut could not prove.
bool ended_at_bound(const region_summary& s) {
    return s.levels != nullptr && !s.levels->found.levels.empty() && !s.levels->found.levels.back().proved;
}

std::string stopped_text(const region_summary& s) {
    if (ended_at_bound(s))
        return "at level " + std::to_string(s.levels->found.levels.size()) +
               ", whose minimum cut needs more than the memory budget: it carries bounds, no level after it is found";
    const region_run_figures& run = figures_of(s);
    const std::string what = s.levels != nullptr ? "levels" : "sets";
    const std::string reason = run.stopped_by == stop_reason::time_limit
                                   ? "the time limit of " + shortest_number(s.settings->time_limit) + " s"
                                   : signal_text(s.stop_signal);
    return "by " + reason + ": the " + what + " proved before it are written";
}

}  // namespace

std::vector<int32_t> rank_of_vertices(int64_t n, const top_sets& found) {
    std::vector<int32_t> rank(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < found.sets.size(); ++i)
        for (const int32_t u : found.sets[i].members) rank[static_cast<size_t>(u)] = static_cast<int32_t>(i + 1);
    return rank;
}

void write_vertex_ranks(std::FILE* out, const loaded_graph& input, const std::vector<int32_t>& rank) {
    for (size_t u = 0; u < rank.size(); ++u)
        if (rank[u] != 0)
            std::fprintf(out, "%s\t%d\n", edge_field(vertex_text(input, static_cast<int64_t>(u))).c_str(), rank[u]);
}

void print_region_text_summary(std::FILE* out, const region_summary& s) {
    const loaded_graph& g = *s.input;
    const options& o = *s.settings;
    const region_run_figures& run = figures_of(s);
    const bool levels = s.levels != nullptr;
    std::fprintf(out, "input        %s (%s%s%s)\n", s.input_name.c_str(), format_description(g.format),
                 g.gzip ? ", gzip" : "", g.names.empty() ? "" : ", vertex names");
    std::fprintf(out, "graph        %lld vertices, %lld edges\n", as_ll(g.n), as_ll(g.m));
    if (!levels && !o.exact)
        std::fprintf(out, "method       certified gap: top sets, each the solver's set in the graph left, with its "
                          "bound\n");
    else
        std::fprintf(out, "method       exact: %s, each proved by minimum cuts\n",
                     levels ? "density decomposition by divide and conquer on the density"
                            : "top sets, each the largest densest set of the graph left");
    std::fprintf(out, "time         %.3f s reading, %.3f s peeling, %.3f s in all\n", s.read_seconds, run.peel_seconds,
                 run.seconds);
    const std::vector<region_row> rows = rows_of(s);
    const char* label = levels ? "level" : "set";
    std::string status;
    if (levels)
        status = s.levels->found.complete ? "all of them" : o.levels > 0 && whole_answer(s) ? "the densest, as asked" : "not all";
    else
        status = s.sets->found.no_edges_left ? no_edges_left_text(s) : whole_answer(s) ? "as asked" : "not all";
    std::fprintf(out, "%-12s %lld (%s)\n", levels ? "levels" : "sets", as_ll(static_cast<int64_t>(rows.size())),
                 status.c_str());
    size_t proved = 0;
    for (const region_row& row : rows) proved += row.proved;
    for (size_t i = 0; i < rows.size() && i < rows_shown; ++i)
        std::fprintf(out, "  %s %-6zu %lld %s, %lld edge%s%s, density %s = %s%s%s\n", label, i + 1,
                     as_ll(rows[i].vertices), rows[i].vertices == 1 ? "vertex" : "vertices", as_ll(rows[i].edges),
                     rows[i].edges == 1 ? "" : "s", levels ? " added" : "",
                     shortest_number(weighted_density_value(rows[i].density)).c_str(),
                     fraction_text(rows[i].density).c_str(),
                     weighted_run(s) ? (", weight " + fraction_text(rows[i].weight)).c_str() : "",
                     rows[i].proved ? "" : (", not proved: at most " + shortest_number(rows[i].upper)).c_str());
    if (rows.size() > rows_shown)
        std::fprintf(out, "  ... (all %zu in the JSON summary, --json)\n", rows.size());
    if (!whole_answer(s)) std::fprintf(out, "stopped      %s\n", stopped_text(s).c_str());
    else if (s.stop_signal != 0)
        std::fprintf(out, "signal       %s came after the run was complete: the result is complete\n",
                     signal_text(s.stop_signal).c_str());
    if (proved == rows.size())
        std::fprintf(out, "optimal      every %s listed is proved by a minimum cut\n", label);
    else if (levels)
        std::fprintf(out, "optimal      the levels before level %zu are proved by minimum cuts; it carries bounds\n",
                     rows.size());
    else
        std::fprintf(out, "optimal      %zu of the %zu sets listed proved by minimum cuts; the others by the certified "
                          "gap (%s), with their bounds\n",
                     proved, rows.size(), o.exact ? "their cuts need more than the memory budget" : "--gap");
    if (!o.output.empty() && o.output != "-")
        std::fprintf(out, "%s  %s\n", levels ? "levels in  " : "ranks in   ", o.output.c_str());
}

void print_region_json_summary(std::FILE* out, const region_summary& s) {
    const loaded_graph& g = *s.input;
    const options& o = *s.settings;
    const region_run_figures& run = figures_of(s);
    const bool levels = s.levels != nullptr;
    std::fprintf(out,
                 "{\"version\": %s, \"input\": %s, \"n\": %lld, \"m\": %lld, \"mode\": %s, \"threads\": %d, "
                 "\"stopped_by\": %s, \"signal\": %s, \"complete\": %s, \"read_seconds\": %s, \"peel_seconds\": %s, "
                 "\"seconds\": %s, \"output\": %s",
                 json_string(densest_version).c_str(), json_string(s.input_name).c_str(), as_ll(g.n), as_ll(g.m),
                 json_string(levels ? "decompose" : "top").c_str(), run.threads,
                 json_string(whole_answer(s)     ? "optimal"
                             : ended_at_bound(s) ? "memory_budget"
                                                 : stop_reason_name(run.stopped_by))
                     .c_str(),
                 s.stop_signal != 0 ? json_string(signal_text(s.stop_signal)).c_str() : "null",
                 whole_answer(s) ? "true" : "false", json_number(s.read_seconds).c_str(),
                 json_number(run.peel_seconds).c_str(), json_number(run.seconds).c_str(),
                 o.output.empty() ? "null" : json_string(o.output).c_str());
    if (levels)
        std::fprintf(out, ", \"levels_asked\": %s, \"decomposition_complete\": %s",
                     o.levels > 0 ? std::to_string(o.levels).c_str() : "null",
                     s.levels->found.complete ? "true" : "false");
    else
        std::fprintf(out, ", \"sets_asked\": %lld, \"no_edges_left\": %s", as_ll(o.top),
                     s.sets->found.no_edges_left ? "true" : "false");

    // Only a weighted run has these, as the single set's summary.
    if (weighted_run(s))
        std::fprintf(out, ", \"weighted\": true, \"weight_scale\": %s", decimal_text(s.input->weights.scale).c_str());
    std::fprintf(out, ", \"%s\": [", levels ? "levels" : "sets");
    const std::vector<region_row> rows = rows_of(s);
    for (size_t i = 0; i < rows.size(); ++i) {
        // A weighted density's parts may pass 64 bits: written as digits.
        std::fprintf(out, "%s{\"%s\": %zu, \"vertices\": %lld, \"edges\": %lld, \"density_num\": %s, "
                          "\"density_den\": %s, \"density\": %s",
                     i == 0 ? "" : ", ", levels ? "level" : "rank", i + 1, as_ll(rows[i].vertices),
                     as_ll(rows[i].edges), decimal_text(rows[i].density.num).c_str(),
                     decimal_text(rows[i].density.den).c_str(),
                     json_number(weighted_density_value(rows[i].density)).c_str());
        if (weighted_run(s))
            std::fprintf(out, ", \"weight_num\": %s, \"weight_den\": %s", decimal_text(rows[i].weight.num).c_str(),
                         decimal_text(rows[i].weight.den).c_str());
        // Not proved: found by the certified gap, its optimum's bound.
        std::fprintf(out, ", \"proved\": %s, \"upper\": %s", rows[i].proved ? "true" : "false",
                     rows[i].proved ? "null" : json_number(rows[i].upper).c_str());
        std::fputc('}', out);
    }
    std::fputs("]}\n", out);
}
