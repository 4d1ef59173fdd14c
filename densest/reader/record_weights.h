// The weights of a graph built from weighted records: each edge weighs the
// sum of the weights of its records (a pair repeated, in either
// orientation, adds its weights), and a self-loop's weight goes to its
// vertex. All in units of one scale, 10^d for the most decimals d any
// weight has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph_builder.h"
#include "graph_weights.h"
#include "simple_graph.h"
#include "weight_text.h"

// The records of another record_chunks, kept when the builder is done with
// them (its release does nothing), so that their weights can be placed.
class kept_records : public record_chunks {
public:
    explicit kept_records(const record_chunks& records) : records_(records) {}
    size_t count() const override { return records_.count(); }
    const int32_t* pairs_of(size_t k, std::vector<int32_t>& scratch, size_t& pairs) const override {
        return records_.pairs_of(k, scratch, pairs);
    }

private:
    const record_chunks& records_;
};

// The finest decimals of the runs.
int common_decimals(const std::vector<weight_run>& runs);

// The message for weights that add up past max_total_weight_units at the
// scale 10^decimals.
std::string total_weight_problem(int decimals);

// Sum of the runs' units at `decimals` plus `more`; refuses (with the
// total and the limit) a sum above max_total_weight_units.
void check_total_weight(const std::vector<weight_run>& runs, int decimals, wide_units more = 0);

// The weights of `graph`, built from `records`, whose chunk k's records
// have the weights runs[k] (the runs are released). The edge weights are
// narrow when every one fits 32 bits.
graph_weights record_weights(const simple_graph& graph, const record_chunks& records, std::vector<weight_run>& runs,
                             int threads);

// Moves every weight to the scale 10^decimals (never coarser than the
// present one); the total must have been checked at that scale.
void raise_scale(graph_weights& weights, int decimals);

// 10^d for a scale that is a power of ten.
int scale_decimals(uint64_t scale);
