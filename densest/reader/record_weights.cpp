// The scale of weighted records and its checks: the finest decimals, the
// total the graph may weigh, and moving weights to a finer scale.
#include "record_weights.h"

#include <algorithm>
#include <stdexcept>
#include <string>


std::string total_weight_problem(int decimals) {
    return "the weights add up to more than a graph may weigh: at most 2^62 - 1 = " +
           std::to_string(max_total_weight_units) + " units of 1/" + std::to_string(power_of_ten(decimals)) + " (" +
           decimal_text(max_total_weight_units, decimals) +
           "), so that the weight of every vertex set and the products that compare densities stay exact";
}

// Starting from 0 means that no runs, or runs of whole numbers only, give the scale 1.
int common_decimals(const std::vector<weight_run>& runs) {
    int decimals = 0;
    for (const weight_run& run : runs) decimals = std::max(decimals, run.decimals);
    return decimals;
}

void check_total_weight(const std::vector<weight_run>& runs, int decimals, wide_units more) {
    wide_units total = more;
    // Units are brought to the common scale before they are added, and the limit is tested after
    // each one, so the first unit to pass it ends the sum.
    const auto add = [&total, decimals](uint64_t u, int from) {
        total += rescaled_units(u, from, decimals);
        if (total > max_total_weight_units) throw std::runtime_error(total_weight_problem(decimals));
    };
    for (const weight_run& run : runs) {
        for (const uint64_t u : run.units) add(u, run.decimals);
        for (const uint32_t u : run.narrow_units) add(u, run.decimals);
    }
}

// Counts the divisions by ten down to 1: 1000 gives 3, and 1 gives 0.
int scale_decimals(uint64_t scale) {
    int d = 0;
    while (scale > 1) {
        scale /= 10;
        ++d;
    }
    return d;
}

void raise_scale(graph_weights& weights, int decimals) {
    const int from = scale_decimals(weights.scale);
    if (decimals <= from) return;
    if (!has_edge_weights(weights)) {
        // Every edge weighed 1; now each weighs the new scale.
        weights.scale = power_of_ten(decimals);
    } else {
        // From 1 decimal to 3 the factor is 100, so 25 units (2.5) become 2500.
        const uint64_t factor = power_of_ten(decimals - from);
        bool narrow_fits = true;
        for (const uint32_t w : weights.edge_narrow) narrow_fits = narrow_fits && uint64_t{w} * factor <= UINT32_MAX;
        // One product past 32 bits moves all edges to the wide array: 50000000 * 100 is above
        // 4294967295.
        if (!weights.edge_narrow.empty() && !narrow_fits) {
            weights.edge_wide.assign(weights.edge_narrow.begin(), weights.edge_narrow.end());
            // The swap frees the memory and leaves the narrow array empty, so only the wide loop
            // below multiplies.
            std::vector<uint32_t>().swap(weights.edge_narrow);
        }
        for (uint32_t& w : weights.edge_narrow) w = static_cast<uint32_t>(w * factor);
        for (uint64_t& w : weights.edge_wide) w *= factor;
        weights.scale = power_of_ten(decimals);
    }
    // Vertex weights are scaled in both cases; `from` was taken before the scale changed, so the
    // factor still holds.
    const uint64_t factor = power_of_ten(decimals - from);
    for (uint64_t& w : weights.vertex) w *= factor;
}
