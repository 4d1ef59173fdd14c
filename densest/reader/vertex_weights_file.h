// A file of vertex weights for a graph that has been read: one line
// "vertex weight" a vertex, the vertex as the graph's input names it (its
// id, or its name), the weight as edge weights are written (weight_text.h).
// Blank lines and lines starting with '#' or '%' are skipped; the two
// fields are cut at blanks, or at commas, tabs or semicolons as in an edge
// list (told the same way, CSV quotes taken). A vertex not given weighs 0.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input_formats.h"
#include "weight_text.h"

// Adds the weights of `text` to `input`'s vertex weights, moving all of
// the graph's weights to a finer scale when a weight needs one. Raises
// input_error ("line L: ...") for a line that is no "vertex weight", a
// vertex the graph does not have, a vertex given twice, a bad weight, and
// std::runtime_error for weights that would add up past
// max_total_weight_units.
void add_vertex_weights(std::string_view text, loaded_graph& input);

// The same for weights already read, each (vertex, weight) once: the
// totals are checked and the scale refined as above.
void add_exact_vertex_weights(const std::vector<std::pair<int64_t, exact_weight>>& read, loaded_graph& input);
