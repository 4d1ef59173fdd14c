// Reading the graph into the ranks' parts.
//
// A bin32 file (a regular file of dense ids) is read in parts: rank r takes
// the records [r N / R, (r + 1) N / R) and reads them three times, as
// densest does: to check the ids and find the largest (n is that + 1), to
// count every owned vertex's entries (summed over the ranks, each receiving
// its own vertices' counts), and to send every record to the owners of its
// two ends. The first problem in the order of the file is reported.
//
// A regular text file is read in parts too (text_parts.h) when the start of
// it tells rank 0 it is an edge list of integer ids (or the native format
// under auto), and what the parts hold confirms it. Every other input
// (names, Matrix Market, --format native, gzip, standard input, bin32 with
// sparse ids or from a pipe) is read whole by rank 0 with densest's reader,
// which then sends every rank the lists of its vertices and keeps only what
// names them. A single rank reads its input so and
// keeps it whole (`described` then holds the lists too), for densest's run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "input_formats.h"
#include "rank_graph.h"
#include "text_parts.h"

struct rank_input {
    rank_graph graph;
    // On rank 0: the input as densest describes it (format, counts, n, m,
    // and the ids or names of its vertices), without its lists.
    loaded_graph described;
    bool read_by_first_rank = false;
    // Read in parts: the id each global id stands for (itself, but for an
    // edge list, whose ids are numbered).
    id_values values;
    uint64_t bytes_sent = 0;  // by this rank, while reading
    double seconds = 0.0;
};

struct rank_reading {
    std::string path;  // empty or "-": standard input
    std::string name;  // for messages: the path, or "standard input"
    // options.threads: rank 0's threads when it reads the input whole (the
    // other ranks wait meanwhile), the ranks' own threads read in parts.
    read_options options;
};

// Every rank calls it. Returns the exit status when some rank has a problem
// (printed once), nothing when the graph is read.
std::optional<int> read_ranks(const rank_context& context, const rank_reading& reading, rank_input& input);

// The vertex of global id `v` as the input named it (rank 0).
std::string vertex_text_of(const rank_input& input, uint32_t v);
