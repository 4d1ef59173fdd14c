// The first check of the certificate checks (density_certificate.h,
// weighted_certificate.h), in a file of its own so that a test build can
// replace either check without the other: each edge id names exactly one
// pair {low[e], high[e]} (low < high), met once from each end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simple_graph.h"

// `edge_of` has one id per list entry. An empty string when the ids are
// right, otherwise what is wrong.
std::string edge_id_problem(const simple_graph& graph, const std::vector<int32_t>& edge_of, std::vector<int32_t>& low,
                            std::vector<int32_t>& high);
