// The found set's edges and the --edges file.
#include "set_edges.h"

#include <algorithm>

#include "text_fields.h"

// Selects the edges inside a vertex set and writes them as tab-separated text. A byte per vertex
// marks membership, so testing a neighbour is one lookup, and each edge is taken from its lower
// end only, so it appears once. The writer then turns both ends into names, quoted where needed,
// or original ids.
std::vector<std::pair<int32_t, int32_t>> edges_among(const simple_graph& graph, const std::vector<int32_t>& set) {
    std::vector<char> member(static_cast<size_t>(vertex_count(graph)), 0);
    for (const int32_t u : set) member[static_cast<size_t>(u)] = 1;
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (const int32_t u : set) {
        const auto begin = graph.neighbours.begin() + graph.offsets[static_cast<size_t>(u)];
        const auto end = graph.neighbours.begin() + graph.offsets[static_cast<size_t>(u) + 1];
        // Lists are ascending: the neighbours above u are its list's tail.
        for (auto it = std::upper_bound(begin, end, u); it != end; ++it)
            if (member[static_cast<size_t>(*it)] != 0) edges.emplace_back(u, *it);
    }
    return edges;
}

std::string edge_field(std::string_view name) {
    // The empty test comes first because front() and back() need a character; a quote only inside,
    // as in a"b, forces no quoting.
    const bool quoted = !name.empty() && (name.front() == '"' || is_blank(name.front()) || is_blank(name.back()) ||
                                          name.find_first_of(",;") != std::string_view::npos);
    if (!quoted) return std::string(name);
    std::string text = "\"";
    for (const char c : name) {
        // Doubles an inner quote: "a becomes """a".
        if (c == '"') text += '"';
        text += c;
    }
    return text + "\"";
}

void write_set_edges(std::FILE* out, const loaded_graph& input, const std::vector<int32_t>& set, int rank) {
    const bool names = !input.names.empty();
    // Only names go through edge_field; numeric ids need no quoting.
    const auto field = [&](int32_t u) {
        return names ? edge_field(input.names.name(u)) : std::to_string(original_id(input, u));
    };
    for (const auto& [u, v] : edges_among(input.graph, set)) {
        if (rank > 0)
            std::fprintf(out, "%s\t%s\t%d\n", field(u).c_str(), field(v).c_str(), rank);
        else
            std::fprintf(out, "%s\t%s\n", field(u).c_str(), field(v).c_str());
    }
}
