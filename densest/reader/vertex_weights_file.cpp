// Reading a vertex-weights file against the vertices of a graph.
#include "vertex_weights_file.h"

#include <algorithm>
#include <map>
#include <vector>

#include "record_weights.h"
#include "text_fields.h"
#include "weight_text.h"

namespace {

// The vertex the input named `text`, or -1.
int64_t vertex_named(const loaded_graph& input, std::string_view text) {
    // The binary search needs the names in ascending byte order. It ends at the first name not
    // below `text`, which may be position n, so that is ruled out before the name is compared.
    if (!input.names.empty()) {
        int64_t low = 0;
        int64_t high = input.n;
        while (low < high) {
            const int64_t middle = low + (high - low) / 2;
            if (input.names.name(middle) < text) low = middle + 1;
            else high = middle;
        }
        return low < input.n && input.names.name(low) == text ? low : -1;
    }
    uint64_t id = 0;
    // Text that is no number, or one too large, is treated like an unknown vertex.
    if (parse_unsigned(text, id) != number_status::ok) return -1;
    // Without labels the ids run on from id_base: with base 1 and n = 3, ids 1 to 3 are vertices 0
    // to 2. The comparison with the base comes first because the unsigned subtraction would wrap
    // below it.
    if (input.labels.empty())
        return id >= input.id_base && id - input.id_base < static_cast<uint64_t>(input.n)
                   ? static_cast<int64_t>(id - input.id_base)
                   : -1;
    const auto at = std::lower_bound(input.labels.begin(), input.labels.end(), id);
    return at != input.labels.end() && *at == id ? at - input.labels.begin() : -1;
}

wide_units total_units(const graph_weights& weights, int64_t m) {
    wide_units total = 0;
    if (has_edge_weights(weights)) {
        // Both widths are summed, and an empty array adds nothing.
        for (const uint32_t w : weights.edge_narrow) total += w;
        for (const uint64_t w : weights.edge_wide) total += w;
        total /= 2;  // each edge has two entries
    } else {
        // An edge without a stored weight weighs 1, which is `scale` units.
        total = static_cast<wide_units>(m) * weights.scale;
    }
    for (const uint64_t w : weights.vertex) total += w;
    return total;
}

}  // namespace

// Collects all weights before touching the graph, so a bad line throws with `input` unchanged.
void add_vertex_weights(std::string_view text, loaded_graph& input) {
    // Otherwise these three bytes would become part of the first field.
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) text.remove_prefix(byte_order_mark.size());
    const field_delimiter delimiter = choose_delimiter(text);
    std::map<int64_t, int64_t> given;  // vertex -> the line that gave its weight
    std::vector<std::pair<int64_t, exact_weight>> read;
    std::string scratch;
    int64_t line_number = 1;
    const char* end = text.data() + text.size();
    // The line number advances in the loop header, so skipped comments and empty lines are counted
    // as well.
    for (const char* p = text.data(); p < end; ++line_number) {
        const char* next = nullptr;
        const std::string_view line = line_at(p, end, next);
        p = next;
        if (is_comment(line)) continue;
        edge_fields fields;
        if (const char* problem = split_edge_fields(line, delimiter, fields, scratch)) fail_at(line_number, problem);
        if (fields.count == 0) continue;
        if (fields.count != 2)
            fail_at(line_number, "expected 'vertex weight', found " + std::to_string(fields.count) +
                                     (fields.count == 1 ? " field" : " fields"));
        const int64_t u = vertex_named(input, fields.field[0]);
        if (u < 0) fail_at(line_number, "the graph has no vertex " + shown(fields.field[0]));
        // Keyed by vertex rather than text, so 7 and 07 count as the same numeric id. emplace
        // keeps the first entry, which supplies the earlier line number for the message.
        const auto [at, fresh] = given.emplace(u, line_number);
        if (!fresh)
            fail_at(line_number, "vertex " + shown(fields.field[0]) + " was given a weight on line " +
                                     std::to_string(at->second) + " already");
        exact_weight weight;
        const weight_status status = parse_weight(fields.field[1], weight);
        if (status != weight_status::ok) fail_at(line_number, weight_problem(fields.field[1], status));
        read.emplace_back(u, weight);
    }
    add_exact_vertex_weights(read, input);
}

// Checks the new total before changing anything, then rescales and adds. Each u must be a vertex
// index from 0 to n - 1, as it is used unchecked.
void add_exact_vertex_weights(const std::vector<std::pair<int64_t, exact_weight>>& read, loaded_graph& input) {
    if (read.empty()) return;
    int decimals = scale_decimals(input.weights.scale);
    // The finest scale wins, so no weight is rounded: a graph in tenths that is given 2.25 moves
    // to hundredths.
    for (const auto& [u, weight] : read) decimals = std::max(decimals, weight.decimals);
    graph_weights& weights = input.weights;
    const int from = scale_decimals(weights.scale);
    // Taken at the old scale, hence before raise_scale, and then converted: 35 tenths become 350
    // hundredths, and 2.25 adds 225 to make 575.
    wide_units total = total_units(weights, input.m);
    total *= power_of_ten(decimals - from);
    for (const auto& [u, weight] : read) total += rescaled_units(weight.units, weight.decimals, decimals);
    if (total > max_total_weight_units)
        throw std::runtime_error("the edge and vertex weights add up to more than a graph may weigh: at most 2^62 - 1 = " +
                                 std::to_string(max_total_weight_units) + " units of 1/" +
                                 std::to_string(power_of_ten(decimals)) + " (" +
                                 decimal_text(max_total_weight_units, decimals) + ")");
    raise_scale(weights, decimals);
    // An empty array means no vertex has a weight yet, so each starts from zero.
    if (weights.vertex.empty()) weights.vertex.assign(static_cast<size_t>(input.n), 0);
    // Adds to a weight the vertex already has instead of replacing it, as the total above assumed.
    for (const auto& [u, weight] : read)
        weights.vertex[static_cast<size_t>(u)] += rescaled_units(weight.units, weight.decimals, decimals);
}
