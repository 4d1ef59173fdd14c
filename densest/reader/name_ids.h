// Dense vertex ids for the names of a labelled edge list: 0, 1, ... in
// byte order of the names, on all threads. Each block of the input first
// numbers its own distinct names; the blocks' names are then sorted
// together, and each block's numbers are mapped to the global ones.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input_formats.h"
#include "vertex_ids.h"

// The distinct names of one block, numbered in the order they were met.
class local_names {
public:
    uint32_t id_of(std::string_view name);
    bool contains(std::string_view name) const { return index_.count(name) > 0; }
    size_t size() const { return names_.size(); }
    std::string_view name(size_t i) const { return names_[i]; }

private:
    std::deque<std::string> names_;  // never moved, so the keys below stay valid
    std::unordered_map<std::string_view, uint32_t> index_;
};

// What is wrong with `name` as a vertex name (empty, a control character
// of ASCII or of C1, U+2028 or U+2029, not UTF-8), or nullptr.
const char* name_problem(std::string_view name);

// The first two fields of a header line are field names such as
// "source", "target", "from", "to", "FromNodeId" (letter case, '_', '-'
// and '.' aside).
bool is_header_word(std::string_view field);

// Replaces every block's local numbers (ids[k], numbers of names[k]) by
// dense ids (into dense[k]; ids[k] and names[k] are released) and returns
// the names of the dense ids. More than max_vertex_count distinct names
// raise std::runtime_error.
vertex_names dense_name_ids(std::vector<local_names>& names, std::vector<id_column>& ids,
                            std::vector<std::vector<int32_t>>& dense, int threads);
