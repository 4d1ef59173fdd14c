// The files and summaries of region_report.h.
#include "region_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "density_fraction.h"
#include "json_text.h"
#include "set_edges.h"
#include "summary.h"
#include "summary_fields.h"
#include "weighted_exact_run.h"

namespace {

// The %lld formats need exactly long long, while int64_t may be a different type of the same
// width.
long long as_ll(int64_t value) { return static_cast<long long>(value); }

// How many levels or sets the text summary lists.
constexpr size_t rows_shown = 10;

// One row of either kind. The density is in the input's terms: with
// weights, units over scale times vertices (graph_weights.h); `weight` is
// the level's or set's weight, likewise (weighted rows only).
struct region_row {
    int64_t vertices = 0;
    int64_t edges = 0;
    // For an unweighted run this is the fraction the solver reported; otherwise it is computed
    // from the units.
    weight_fraction density;
    weight_fraction weight;
    bool proved = true;
    double upper = 0.0;  // not proved: the bound on the optimum
};

bool weighted_run(const region_summary& s) { return weighted(s.input->weights); }

// Brings levels and sets to one shape, so that the text and JSON writers share their code. A null
// levels pointer means sets is read, so one of the two must be set. The rows keep the order of the
// result: row i is level or rank i + 1 in both summaries.
std::vector<region_row> rows_of(const region_summary& s) {
    std::vector<region_row> rows;
    const auto as_wide = [](const density_fraction& f) {
        return weight_fraction{static_cast<uint64_t>(f.num), static_cast<uint64_t>(f.den)};
    };
    const uint64_t scale = s.input->weights.scale;
    // The weight reuses the density formula with a vertex count of 1, which leaves units over
    // scale. With 15 units, scale 10 and 3 vertices, the density is 15/30 = 0.5 and the weight
    // 15/10 = 1.5. The weight is filled in for unweighted runs too, but the writers print it only
    // when weighted_run() holds.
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
        // A levels setting of 0 asks for all of them, so only complete can then make the answer
        // whole. With --levels 3, three levels found are enough even if the decomposition could go
        // on; two are enough only when it is complete.
        const decomposition& d = s.levels->found;
        return d.complete || (s.settings->levels > 0 && static_cast<int64_t>(d.levels.size()) >= s.settings->levels);
    }
    const top_sets& t = s.sets->found;
    // Running out of edges counts as a whole answer: --top 5 on a graph used up after three sets
    // has nothing more to give.
    return t.no_edges_left || static_cast<int64_t>(t.sets.size()) >= s.settings->top;
}

// Why the top sets ended before the count asked: with weights, edges of
// weight 0 may be left.
const char* no_edges_left_text(const region_summary& s) {
    return weighted_run(s) ? "the graph left weighs nothing after the last" : "no edge left after the last";
}

// The decomposition ended at a level its cut could not prove.
bool ended_at_bound(const region_summary& s) {
    // The emptiness test must come first, since back() on an empty vector is undefined. Only the
    // last level is looked at.
    return s.levels != nullptr && !s.levels->found.levels.empty() && !s.levels->found.levels.back().proved;
}

// Meant for a run whose answer is not whole, which end_lines() checks before calling. The level
// that ended at its bound is told first, ahead of stopped_by. After that, every reason other than
// the time limit is worded as the signal in stop_signal.
std::string stopped_text(const region_summary& s) {
    if (ended_at_bound(s))
        return "at level " + std::to_string(s.levels->found.levels.size()) +
               ", whose minimum cut needs more than the memory budget: it carries bounds, no level after it is found";
    const region_run_figures& run = figures_of(s);
    const std::string what = s.levels != nullptr ? "levels" : "sets";
    const std::string reason = run.stopped_by == stop_reason::time_limit
                                   ? "the time limit of " + shortest_number(s.settings->time_limit) + " s"
                                   : signal_name(s.stop_signal);
    return "by " + reason + ": the " + what + " proved before it are written";
}

}  // namespace

// Rank 0 means that the vertex is in no set, which is why ranks start at 1. With n = 8 and the
// sets {4, 7} and {2}, vertices 4 and 7 get 1, vertex 2 gets 2 and the others stay 0. Members
// index the vector directly, so each must lie in 0 to n - 1.
std::vector<int32_t> rank_of_vertices(int64_t n, const top_sets& found) {
    std::vector<int32_t> rank(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < found.sets.size(); ++i)
        for (const int32_t u : found.sets[i].members) rank[static_cast<size_t>(u)] = static_cast<int32_t>(i + 1);
    return rank;
}

// One line per ranked vertex, in the order of vertex numbers rather than of ranks; vertices of
// rank 0 are left out.
void write_vertex_ranks(std::FILE* out, const loaded_graph& input, const std::vector<int32_t>& rank) {
    for (size_t u = 0; u < rank.size(); ++u)
        if (rank[u] != 0)
            std::fprintf(out, "%s\t%d\n", edge_field(vertex_text(input, static_cast<int64_t>(u))).c_str(), rank[u]);
}

namespace {

// The count of levels or sets, then the first of them, one row each.
std::vector<text_line> rows_lines(const region_summary& s) {
    const options& o = *s.settings;
    const bool levels = s.levels != nullptr;
    const std::vector<region_row> rows = rows_of(s);
    // Completeness is tested before the count asked: if --levels 5 finds five levels and there are
    // no more, the status is "all of them", not "the densest, as asked".
    std::string status;
    if (levels)
        status = s.levels->found.complete          ? "all of them"
                 : o.levels > 0 && whole_answer(s) ? "the densest, as asked"
                                                   : "not all";
    else
        status = s.sets->found.no_edges_left ? no_edges_left_text(s) : whole_answer(s) ? "as asked" : "not all";
    std::vector<text_line> lines =
        one_line(levels ? "levels" : "sets", std::to_string(rows.size()) + " (" + status + ")");
    const char* label = levels ? "level" : "set";
    // The c_str() pointers come from temporary strings, which live until the whole push_back
    // statement ends, so printf_text can still read them. Splitting the call into statements would
    // need named strings. The null label marks a line that continues the entry above.
    for (size_t i = 0; i < rows.size() && i < rows_shown; ++i)
        lines.push_back(
            {nullptr,
             printf_text("  %s %-6zu %lld %s, %lld edge%s%s, density %s = %s%s%s", label, i + 1,
                         as_ll(rows[i].vertices), rows[i].vertices == 1 ? "vertex" : "vertices",
                         as_ll(rows[i].edges), rows[i].edges == 1 ? "" : "s", levels ? " added" : "",
                         shortest_number(weighted_density_value(rows[i].density)).c_str(),
                         fraction_text(rows[i].density).c_str(),
                         weighted_run(s) ? (", weight " + fraction_text(rows[i].weight)).c_str() : "",
                         rows[i].proved ? "" : (", not proved: at most " + shortest_number(rows[i].upper)).c_str())});
    // With 12 rows, ten are listed and this line gives the full count, 12.
    if (rows.size() > rows_shown)
        lines.push_back({nullptr, printf_text("  ... (all %zu in the JSON summary, --json)", rows.size())});
    return lines;
}

// What is proved: every row, or which of them.
std::vector<text_line> optimal_lines(const region_summary& s) {
    const bool levels = s.levels != nullptr;
    const std::vector<region_row> rows = rows_of(s);
    size_t proved = 0;
    // Each bool adds 0 or 1, so this counts the proved rows.
    for (const region_row& row : rows) proved += row.proved;
    if (proved == rows.size())
        return one_line("optimal", std::string("every ") + (levels ? "level" : "set") + " listed is proved by a minimum cut");
    // Names the last row as the one with bounds, because a decomposition finds no level after one
    // its cut could not prove. With five rows the text says "before level 5".
    if (levels)
        return one_line("optimal", printf_text("the levels before level %zu are proved by minimum cuts; it carries bounds",
                                               rows.size()));
    // Unlike levels, unproved sets may lie anywhere in the list, so they are counted rather than
    // located. The reason follows from the mode: in exact mode a cut was too large for the memory
    // budget, otherwise --gap asked for no cuts.
    return one_line("optimal",
                    printf_text("%zu of the %zu sets listed proved by minimum cuts; the others by the certified gap "
                                "(%s), with their bounds",
                                proved, rows.size(),
                                s.settings->exact ? "their cuts need more than the memory budget" : "--gap"));
}

// Why the run ended before its answer was whole, or a signal after it.
std::vector<text_line> end_lines(const region_summary& s) {
    // A whole answer is never reported as stopped, even when a signal arrived; the signal then
    // gets its own line below. With neither, the empty result adds no line to the summary.
    if (!whole_answer(s)) return one_line("stopped", stopped_text(s));
    if (s.stop_signal != 0)
        return one_line("signal",
                        signal_name(s.stop_signal) + " came after the run was complete: the result is complete");
    return {};
}

// The summary's entries: every JSON member before the levels or sets, in
// the order written, and every text line, at the place of the first member
// it shows. The levels or sets close the JSON object, one object each; the
// text lists the first of them, and says how the run ended and what is
// proved, before the output file's line.
std::vector<summary_field> region_fields(const region_summary& s) {
    const loaded_graph& g = *s.input;
    const options& o = *s.settings;
    const region_run_figures& run = figures_of(s);
    const bool levels = s.levels != nullptr;
    const auto count = [](int64_t value) { return std::to_string(value); };
    // The order here is the output order of both summaries, so moving an entry moves its JSON
    // member and its text together. Values are passed as finished JSON text: strings need
    // json_string, while numbers and null go in as they are. For stopped_by, a whole answer comes
    // first and gives "optimal" even after a signal, which the signal member still records; the
    // memory budget comes next, and the run's own stop reason last.
    std::vector<summary_field> fields = {
        member("version", json_string(densest_version)),
        member("input", json_string(s.input_name),
               one_line("input", s.input_name + " (" + format_description(g.format) + (g.gzip ? ", gzip" : "") +
                                     (g.names.empty() ? "" : ", vertex names") + ")")),
        member("n", count(g.n),
               one_line("graph", std::to_string(g.n) + " vertices, " + std::to_string(g.m) + " edges")),
        member("m", count(g.m)),
        member("mode", json_string(levels ? "decompose" : "top"),
               one_line("method",
                        !levels && !o.exact
                            ? std::string("certified gap: top sets, each the solver's set in the graph left, with its bound")
                            : std::string("exact: ") +
                                  (levels ? "density decomposition by divide and conquer on the density"
                                          : "top sets, each the largest densest set of the graph left") +
                                  ", each proved by minimum cuts")),
        member("threads", std::to_string(run.threads)),
        member("stopped_by", json_string(whole_answer(s)     ? "optimal"
                                         : ended_at_bound(s) ? "memory_budget"
                                                             : stop_reason_name(run.stopped_by))),
        member("signal", s.stop_signal != 0 ? json_string(signal_name(s.stop_signal)) : "null"),
        member("complete", json_bool(whole_answer(s))),
        member("read_seconds", json_number(s.read_seconds),
               one_line("time", printf_text("%.3f s reading, %.3f s peeling, %.3f s in all", s.read_seconds,
                                            run.peel_seconds, run.seconds))),
        member("peel_seconds", json_number(run.peel_seconds)),
        member("seconds", json_number(run.seconds)),
        text_only(rows_lines(s)),
        text_only(end_lines(s)),
        text_only(optimal_lines(s)),
        member("output", o.output.empty() ? "null" : json_string(o.output),
               line_if(!o.output.empty() && o.output != "-", levels ? "levels in" : "ranks in", o.output)),
    };
    // These members carry no text lines, so appending them after the output file's entry leaves
    // the text summary unchanged. A levels setting of 0 is written as null, meaning that no count
    // was asked for.
    if (levels) {
        fields.push_back(member("levels_asked", o.levels > 0 ? count(o.levels) : "null"));
        fields.push_back(member("decomposition_complete", json_bool(s.levels->found.complete)));
    } else {
        fields.push_back(member("sets_asked", count(o.top)));
        fields.push_back(member("no_edges_left", json_bool(s.sets->found.no_edges_left)));
    }
    // Only a weighted run has these, as the single set's summary.
    if (weighted_run(s)) {
        fields.push_back(member("weighted", "true"));
        fields.push_back(member("weight_scale", decimal_text(s.input->weights.scale)));
    }
    return fields;
}

}  // namespace

void print_region_text_summary(std::FILE* out, const region_summary& s) { print_text_lines(out, region_fields(s)); }

// Writes the whole summary as one object on one line. The braces are written here, not by
// print_json_members, so that the array of rows can follow the members inside the same object.
void print_region_json_summary(std::FILE* out, const region_summary& s) {
    const bool levels = s.levels != nullptr;
    const auto count = [](int64_t value) { return std::to_string(value); };
    std::fputc('{', out);
    print_json_members(out, region_fields(s));
    // The leading comma relies on at least one member before it, which region_fields() ensures by
    // starting with the version.
    std::fprintf(out, ", \"%s\": [", levels ? "levels" : "sets");
    const std::vector<region_row> rows = rows_of(s);
    // All rows are written here, not just the first rows_shown as in the text.
    for (size_t i = 0; i < rows.size(); ++i) {
        // A weighted density's parts may pass 64 bits: written as digits.
        std::vector<json_field> row = {
            {levels ? "level" : "rank", std::to_string(i + 1)},
            {"vertices", count(rows[i].vertices)},
            {"edges", count(rows[i].edges)},
            {"density_num", decimal_text(rows[i].density.num)},
            {"density_den", decimal_text(rows[i].density.den)},
            {"density", json_number(weighted_density_value(rows[i].density))},
        };
        // Added only for weighted runs, so readers must not expect these two members in every row.
        if (weighted_run(s)) {
            row.push_back({"weight_num", decimal_text(rows[i].weight.num)});
            row.push_back({"weight_den", decimal_text(rows[i].weight.den)});
        }
        // Not proved: found by the certified gap, its optimum's bound.
        row.push_back({"proved", json_bool(rows[i].proved)});
        // A proved row's density is itself the optimum, so there is no separate bound to give and
        // the member is null; it stays present so that each row has it.
        row.push_back({"upper", rows[i].proved ? "null" : json_number(rows[i].upper)});
        std::fputs(i == 0 ? "{" : ", {", out);
        print_json_members(out, row);
        std::fputc('}', out);
    }
    // Closes the array, then the object. With no rows the output ends in "[]}", which is still
    // valid JSON.
    std::fputs("]}\n", out);
}
