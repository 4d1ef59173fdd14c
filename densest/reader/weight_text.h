// Weights as text files write them, read exactly: an integer, a decimal
// ("0.25") or a number with an exponent ("1e-3", "2.5E2") is the rational
// number it writes, kept as whole units of 1 / 10^decimals. A graph's
// weights share one such denominator (graph_weights.h), the finest any of
// them needs, so that no weight is ever rounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Sums of units that may pass 64 bits before they are refused.
__extension__ typedef unsigned __int128 wide_units;

// At most 18 decimals: a scale of 10^18 still leaves a graph 4.6 in all
// (max_total_weight_units), and a finer one would leave it less than 1.
constexpr int max_weight_decimals = 18;

// units / 10^decimals, with decimals as few as the value allows.
struct exact_weight {
    uint64_t units = 0;
    int decimals = 0;
};

enum class weight_status { ok, negative, not_a_number, infinite, unreadable, too_precise, too_large };

// Reads `field`: an optional sign, digits with an optional fraction (or a
// fraction alone), an optional exponent. Zero with a minus sign is zero.
// A weight above max_total_weight_units at its own scale is too_large.
weight_status parse_weight(std::string_view field, exact_weight& weight);

// "weight 'x' is negative (...)" and the like, for a message at a line.
std::string weight_problem(std::string_view field, weight_status status, const char* what = "weight");

// 10^k for k in [0, 19].
uint64_t power_of_ten(int k);

// units * 10^(to - from) for to >= from, UINT64_MAX when it does not fit
// (more than any graph may weigh, so a saturated value is always refused).
uint64_t rescaled_units(uint64_t units, int from, int to);

// The weights of a run of records in the order read, in units of
// 1 / 10^decimals (the finest the run needed so far; coarser ones are
// scaled up when a finer one comes). They are held 32 bits wide while every
// one fits (`narrow_units`) and 64 bits wide (`units`, the other then
// empty) from the first that does not: the same numbers either way, half
// the memory in the usual case.
struct weight_run {
    std::vector<uint64_t> units;
    int decimals = 0;
    std::vector<uint32_t> narrow_units;

    // (An empty run is narrow: widen() only moves what it holds.)
    bool wide() const { return !units.empty(); }
    size_t size() const { return units.size() + narrow_units.size(); }
    uint64_t operator[](size_t i) const { return wide() ? units[i] : narrow_units[i]; }

    void push_back(const exact_weight& weight) {
        if (weight.decimals > decimals) rescale(weight.decimals);
        const uint64_t u = rescaled_units(weight.units, weight.decimals, decimals);
        if (wide() || u > UINT32_MAX) {
            if (!wide()) widen();
            units.push_back(u);
        } else {
            narrow_units.push_back(static_cast<uint32_t>(u));
        }
    }
    // At the scale 10^to (to >= decimals), 64 bits wide if some unit no
    // longer fits 32.
    void rescale(int to);
    // 32 bits wide again when every unit fits.
    void narrow();
    void widen();
};

// The exact decimal text of units / 10^decimals ("2.5", "0.001", "7").
std::string decimal_text(wide_units units, int decimals);
