// The rounds of exact_search.h.
#include "exact_search.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "density_certificate.h"
#include "density_cut.h"
#include "round_steps.h"
#include "step_poll.h"

namespace {

using round_steps::fraction_text;
using round_steps::seconds_since;
using round_steps::surviving;

// Thrown by the poll of a budgeted density test once its budget is spent.
struct flow_budget_spent {};

// The density test at p / q, given up (nothing returned) after `budget`
// safe points of the flow (at once for 0; never without a budget).
// The poll installed before (a stop asked by the user) still runs at every
// safe point.
std::optional<density_cut> budgeted_cut(const simple_graph& graph, const std::vector<int32_t>& edge_of, int64_t p,
                                        int64_t q, std::vector<int32_t> holding, std::optional<int64_t> budget) {
    if (!budget) return cut_at(graph, edge_of, p, q, std::move(holding));
    if (*budget == 0) return std::nullopt;
    const std::function<void()>* outer = installed_step_poll();
    int64_t left = *budget;
    const step_poll_scope scope([outer, &left] {
        if (outer != nullptr) (*outer)();
        if (--left < 0) throw flow_budget_spent{};
    });
    try {
        return cut_at(graph, edge_of, p, q, std::move(holding));
    } catch (const flow_budget_spent&) {
        return std::nullopt;
    }
}

// The scale of the guesses above the set's density: fine enough that a
// guess lands near the optimum, small enough for any split's loads.
constexpr int64_t guess_scale = int64_t{1} << 20;

// The midpoint of (low, high) rounded down to a multiple of 1 / guess_scale,
// when it lies strictly between them and high - low is at least low / 1024:
// below that, a test at the set's density itself is the better next step
// (the guesses would cost a flow each and most likely end above the
// optimum).
std::optional<density_fraction> guess_between(const density_fraction& low, const density_fraction& high) {
    const wide_int sum = static_cast<wide_int>(low.num) * high.den + static_cast<wide_int>(high.num) * low.den;
    const wide_int twice_den = static_cast<wide_int>(2) * low.den * high.den;
    const wide_int gap = static_cast<wide_int>(high.num) * low.den - static_cast<wide_int>(low.num) * high.den;
    if (gap * 1024 < static_cast<wide_int>(low.num) * high.den) return std::nullopt;
    const density_fraction guess{static_cast<int64_t>(sum * guess_scale / twice_den), guess_scale};
    if (!denser(guess, low) || !denser(high, guess)) return std::nullopt;
    return guess;
}

// An upper bound on the density of every set of the core: its largest core
// number k (some vertex of any set has at most k neighbours in it, so
// peeling the set shows |E(S)| <= k |S|), and half its largest degree (the
// even split's largest load).
density_fraction core_upper_bound(const dense_core& core) {
    int64_t k = core.k;
    for (const int32_t c : core.core_number) k = std::max<int64_t>(k, c);
    int64_t largest_degree = 0;
    for (int64_t u = 0; u < vertex_count(core.graph); ++u)
        largest_degree = std::max(largest_degree, degree(core.graph, u));
    const density_fraction half{largest_degree, 2};
    return denser(density_fraction{k, 1}, half) ? reduced(half.num, half.den) : density_fraction{k, 1};
}

// Steps 2 to 4 until a round proves the optimum or the observer ends the
// search; the rounds start from `holding` (at scale `holding_q`, or empty).
//
// A test at the set's density rho is the round of Dinkelbach's iteration;
// it proves the optimum or finds a denser set. It can be slow when a large
// part of the core is barely denser than rho (a road network: the first set
// is most of the graph, and the flow moves load across all of it), while
// tests at guesses well above rho end fast. So every test runs under a
// budget of safe points; a test given up there leaves the set as it was,
// doubles the budget, and the search goes on by bisection: a test at a
// guess g between the last test given up and the upper bound either proves
// that no set is denser than g (g becomes the upper bound) or exposes a set
// denser than g (it becomes the set, and the next test is at its density
// again). Neither changes what is proved: a round at a guess claims
// nothing about the optimum, and only a test at the set's own density with
// no load above it ends the search, whose side is then the largest densest
// set as before. It ends: a guess lies strictly between the last test given
// up (or rho) and the upper bound, on a grid of 1 / guess_scale, so every
// round moves one of them or raises rho, and when no guess fits the test
// at rho runs without a budget.
// `clock` is when the step under way began, and `cutting` says which one it
// is (a density test, or the pruning before it), for a round given up there.
void search_rounds(dense_core& core, exact_outcome& out, std::vector<int32_t>& holding, int64_t& holding_q,
                   std::chrono::steady_clock::time_point& clock, bool& cutting, const round_observer& after_round,
                   const exact_search_settings& settings) {
    density_fraction& rho = out.density;
    std::vector<int32_t> edge_of = edge_ids(core.graph);
    density_fraction upper = core_upper_bound(core);
    int64_t budget = settings.first_flow_budget.value_or(
        (3 * vertex_count(core.graph) + 2 * edge_count(core.graph)) * 4 / 4096 + 4);
    bool bisecting = false;        // a test was given up since rho last rose
    density_fraction given_up_at;  // the last one
    for (;;) {
        // 2. Prune to the ceil(rho)-core.
        step_poll_point();
        if (core_order_for(rho) > core.k) {
            std::vector<char> kept;
            dense_core smaller = shrink_core(core, core_order_for(rho), &kept);
            if (!holding.empty()) holding = surviving(core.graph, edge_of, kept, holding);
            core = std::move(smaller);
            edge_of = edge_ids(core.graph);
        }
        // What to test: rho, or a guess above the last test given up.
        std::optional<density_fraction> guess;
        if (bisecting) guess = guess_between(given_up_at, upper);
        const density_fraction at = guess ? *guess : rho;
        const bool limited = guess || (!bisecting && guess_between(rho, upper));
        if (holding.empty()) {
            holding = even_holdings(core.graph, at.den);
            holding_q = at.den;
        } else if (holding_q != at.den) {
            holding = rescaled_holdings(holding, holding_q, at.den);
            holding_q = at.den;
        }
        out.reduce_seconds += seconds_since(clock);
        step_poll_point();

        // 3. Cut and check.
        clock = std::chrono::steady_clock::now();
        cutting = true;
        std::optional<density_cut> tested =
            budgeted_cut(core.graph, edge_of, at.num, at.den, std::move(holding),
                         limited ? std::optional<int64_t>(budget) : std::nullopt);
        holding.clear();
        cutting = false;
        if (!tested) {
            out.cut_seconds += seconds_since(clock);
            ++out.tests_given_up;
            budget = std::max<int64_t>(1, 2 * budget);
            bisecting = true;
            given_up_at = at;
            clock = std::chrono::steady_clock::now();
            continue;
        }
        density_cut& cut = *tested;
        const std::string problem = certificate_problem(core.graph, edge_of, cut);
        ++out.rounds;
        out.core_k = core.k;
        out.core_vertices = vertex_count(core.graph);
        out.core_edges = edge_count(core.graph);
        out.cut_seconds += seconds_since(clock);
        if (!problem.empty()) throw certificate_fault("density test at " + fraction_text(at) + ": " + problem);
        holding = std::move(cut.holding);

        if (cut.excess == 0 && cut.side.empty()) {
            // No set is denser than the guess, and none is as dense; at rho
            // the set itself would be.
            if (!guess) throw certificate_fault("no set of the start density " + fraction_text(rho) + " in the core");
            upper = at;
        } else {
            // 4. A denser set, or the proof; either way the side is the set.
            // At a guess without load above it, the side is the union of
            // the sets of exactly that density: a proof, as at rho.
            out.set_edges = edges_within(core.graph, cut.side);
            out.set.clear();
            for (const int32_t u : cut.side) out.set.push_back(core.original[static_cast<size_t>(u)]);
            rho = reduced(out.set_edges, static_cast<int64_t>(out.set.size()));
            out.proved = cut.excess == 0;
            bisecting = false;
        }
        const exact_round round{out.rounds, rho, out.proved};
        const bool go_on = !after_round || after_round(round);
        if (out.proved || !go_on) return;
        clock = std::chrono::steady_clock::now();
    }
}

}  // namespace

uint64_t cut_memory_bytes(int64_t core_vertices, int64_t core_edges) {
    // Per edge: two list entries and two edge ids (16 bytes), the split (4),
    // the check's endpoints and marks (9), and while a core is pruned its
    // successor's lists, ids and split (20). Per vertex: offsets, ids, core
    // numbers and loads (24), the flow's labels, arcs and queues (24), the
    // check's loads and marks (14), and the successor's share (16).
    return static_cast<uint64_t>(core_edges) * 49 + static_cast<uint64_t>(core_vertices) * 78 + (uint64_t{1} << 20);
}

exact_outcome prove_densest(dense_core core, std::vector<int32_t> start_set, int64_t start_edges,
                            const round_observer& after_round, const std::vector<double>& shares,
                            const exact_search_settings& settings) {
    exact_outcome out;
    out.set = std::move(start_set);
    out.set_edges = start_edges;
    out.density = reduced(start_edges, std::max<int64_t>(static_cast<int64_t>(out.set.size()), 1));
    density_fraction& rho = out.density;
    std::vector<int32_t> holding;
    const bool warm = !shares.empty() && static_cast<int64_t>(shares.size()) == edge_count(core.graph);
    if (warm) holding = holdings_from_shares(shares, rho.den);
    int64_t holding_q = rho.den;
    auto clock = std::chrono::steady_clock::now();
    bool cutting = false;
    try {
        search_rounds(core, out, holding, holding_q, clock, cutting, after_round, settings);
    } catch (const step_abandoned&) {
        // A round given up part way proves nothing: the set stays the last
        // round's (or the start set). Its time still counts.
        out.proved = false;
        (cutting ? out.cut_seconds : out.reduce_seconds) += seconds_since(clock);
    }
    return out;
}
