// Reading a weight's text exactly, and scaling runs of weights to a common
// denominator.
#include "weight_text.h"

#include <algorithm>

#include "graph_weights.h"
#include "text_fields.h"

namespace {

// Only `text` is lowered, so `word` has to be given in lower case or it never matches.
bool same_word(std::string_view text, std::string_view word) { return lower_case(text) == word; }

}  // namespace

uint64_t power_of_ten(int k) {
    uint64_t p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

uint64_t rescaled_units(uint64_t units, int from, int to) {
    // Zero leaves before the range check below, so it stays zero at any scale instead of
    // saturating.
    if (units == 0 || to == from) return units;
    const int k = to - from;
    // 10^19 is the largest power of ten that 64 bits hold, so a wider step saturates before
    // power_of_ten could wrap.
    if (k > 19) return UINT64_MAX;
    const wide_units product = static_cast<wide_units>(units) * power_of_ten(k);
    return product > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(product);
}

weight_status parse_weight(std::string_view field, exact_weight& weight) {
    size_t i = 0;
    const size_t size = field.size();
    bool negative = false;
    if (i < size && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    // Words only when a letter comes first, so that a number's reading
    // copies nothing.
    const std::string_view word = field.substr(i);
    if (!word.empty() && !is_digit(word[0]) && word[0] != '.') {
        if (same_word(word, "nan")) return weight_status::not_a_number;
        if (same_word(word, "inf") || same_word(word, "infinity"))
            return negative ? weight_status::negative : weight_status::infinite;
    }
    // The digits without leading zeros; `after_point` counts those after
    // the decimal point.
    std::string digits;
    int64_t after_point = 0;
    size_t mantissa = 0;
    const auto take_digits = [&](bool fraction) {
        while (i < size && is_digit(field[i])) {
            // Leading zeros are dropped from `digits` but still counted: "0.05" leaves digits "5",
            // after_point 2 and mantissa 3.
            if (!digits.empty() || field[i] != '0') digits += field[i];
            if (fraction) ++after_point;
            ++mantissa;
            ++i;
        }
    };
    take_digits(false);
    if (i < size && field[i] == '.') {
        ++i;
        take_digits(true);
    }
    // The count is tested, not `digits`, which is empty for a plain "0" as well as for a field
    // without digits such as ".".
    if (mantissa == 0) return weight_status::unreadable;
    int64_t exponent = 0;
    if (i < size && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < size && (field[i] == '+' || field[i] == '-')) down = field[i++] == '-';
        const size_t from = i;
        while (i < size && is_digit(field[i])) {
            // Past a million the value is refused either way.
            exponent = std::min<int64_t>(exponent * 10 + (field[i] - '0'), 1000000);
            ++i;
        }
        if (i == from) return weight_status::unreadable;
        if (down) exponent = -exponent;
    }
    if (i != size) return weight_status::unreadable;
    // value = digits * 10^(exponent - after_point); trailing zeros move
    // into the exponent.
    exponent -= after_point;
    // "2.50" arrives as digits "250" with exponent -2 and leaves as "25" with -1, so 25 units at 1
    // decimal. Without this, padding zeros would count as decimals in the precision check below.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // Zero is settled before the sign and range checks, so "-0" and "0e-50" are both accepted.
    if (digits.empty()) {
        weight = exact_weight{};
        return weight_status::ok;
    }
    if (negative) return weight_status::negative;
    if (exponent < -max_weight_decimals) return weight_status::too_precise;
    // At most 19 digits stay below 10^19, which fits 64 bits, so the loop below cannot overflow.
    if (digits.size() > 19 || exponent > 19) return weight_status::too_large;
    uint64_t units = 0;
    for (const char c : digits) units = units * 10 + static_cast<uint64_t>(c - '0');
    const int decimals = exponent < 0 ? static_cast<int>(-exponent) : 0;
    // A positive exponent is multiplied out: "2.5E2" is digits "25" with exponent 1, giving 250
    // units at 0 decimals. A product past 64 bits saturates and is refused by the next check.
    units = rescaled_units(units, 0, exponent > 0 ? static_cast<int>(exponent) : 0);
    if (units > max_total_weight_units) return weight_status::too_large;
    weight = exact_weight{units, decimals};
    return weight_status::ok;
}

std::string weight_problem(std::string_view field, weight_status status, const char* what) {
    const std::string name = std::string(what) + " " + shown(field);
    switch (status) {
        case weight_status::negative:
            return name + " is negative; weights must be at least 0 (with negative weights the densest subgraph "
                          "problem is NP-hard)";
        case weight_status::not_a_number:
            return name + " is not a number (NaN)";
        case weight_status::infinite:
            return name + " is infinite";
        case weight_status::unreadable:
            return name + " is not a decimal number";
        case weight_status::too_precise:
            return name + " has more than " + std::to_string(max_weight_decimals) +
                   " decimals, which weights are read exactly to";
        case weight_status::too_large:
            return name + " is too large: the weights of a graph may add up to at most 2^62 - 1 = " +
                   std::to_string(max_total_weight_units) + " units of 1/10^d, d the most decimals one of them has";
        case weight_status::ok:
            break;
    }
    return name + " is taken";
}

void weight_run::narrow() {
    if (!wide()) return;
    // All units are checked before any is moved, because a run is held wholly in one width.
    for (const uint64_t u : units)
        if (u > UINT32_MAX) return;
    narrow_units.assign(units.begin(), units.end());
    // Swapping with an empty vector releases the memory, which clear() would keep, and makes
    // wide() false.
    std::vector<uint64_t>().swap(units);
}

// Call this only on a narrow run: on a wide one `narrow_units` is empty, and the assignment would
// wipe `units`.
void weight_run::widen() {
    units.assign(narrow_units.begin(), narrow_units.end());
    std::vector<uint32_t>().swap(narrow_units);
}

void weight_run::rescale(int to) {
    if (to == decimals) return;
    if (!wide()) {
        uint32_t largest = 0;
        // Scaling keeps the order of units, so the largest alone decides the width: 5000000 taken
        // 3 decimals finer is 5000000000, past 32 bits.
        for (const uint32_t u : narrow_units) largest = std::max(largest, u);
        if (rescaled_units(largest, decimals, to) > UINT32_MAX) widen();
    }
    // One of the two vectors is empty, so only one of these loops does work. `decimals` changes
    // after both, since they scale from its old value.
    for (uint64_t& u : units) u = rescaled_units(u, decimals, to);
    for (uint32_t& u : narrow_units) u = static_cast<uint32_t>(rescaled_units(u, decimals, to));
    decimals = to;
}

std::string decimal_text(wide_units units, int decimals) {
    std::string text;
    // Digits come out last first, and zeros are then padded on until one stands before the point:
    // 1 at 3 decimals goes "1", "1000", "0001", "0.001". Testing at the end lets 0 yield a digit.
    do {
        text += static_cast<char>('0' + static_cast<int>(units % 10));
        units /= 10;
    } while (units != 0);
    while (static_cast<int>(text.size()) <= decimals) text += '0';
    std::reverse(text.begin(), text.end());
    // Whole numbers return before zeros are trimmed, or "100" would become "1".
    if (decimals == 0) return text;
    text.insert(text.size() - static_cast<size_t>(decimals), ".");
    while (text.back() == '0') text.pop_back();
    // 7000 at 3 decimals is trimmed from "7.000" to "7.", so the bare point goes too.
    if (text.back() == '.') text.pop_back();
    return text;
}
