// The peeling the exact search starts from, on many threads where the work
// is large and on one where it is not: every vertex's core number, the size
// of every k-core, and a dense first set.
//
// The large part of a graph is peeled level by level: at level k, every
// vertex of degree at most k in what is left is removed, in layers (the
// vertices of degree k, then those whose degree fell to k by the removal of
// the layer before, and so on), and gets core number k. A layer with many
// list entries is shared out to the threads; a small one, and the scan that
// starts each level, runs on the calling thread, so the barriers are few and
// each pays for itself, however many levels and layers there are. Once what
// is left (which at a level's end is exactly a k-core, whose own core
// numbers are those in the whole graph) is small, it is peeled by minimum
// degree on one thread (min_degree_peeling.h), as a small graph is from the
// start.
//
// The first set is the densest of every k-core and of the remainders of the
// last minimum-degree peeling, so it is at least as dense as every k-core.
// The layers are the same sets whatever the threads do, and every choice
// between threads and one thread depends on their sizes alone, so the
// outcome is the same for any number of threads.
#pragma once

#include <cstdint>

#include "min_degree_peeling.h"
#include "simple_graph.h"

struct parallel_peeling_settings {
    int threads = 1;
    // What is left (first the whole graph) is peeled by minimum degree on
    // one thread once it has at most this many list entries (2m).
    int64_t serial_arcs = int64_t{1} << 22;
    // A layer or a level's scan gets a thread for each this many list
    // entries (of the layer) or vertices (scanned), at most `threads`; with
    // fewer than twice as many it runs on the calling thread.
    int64_t parallel_step = int64_t{1} << 18;
};

struct parallel_peeling_outcome {
    peeling_outcome peel;
    int64_t levels = 0;            // peeled level by level
    int64_t parallel_steps = 0;    // layers and scans on the threads
    int64_t serial_steps = 0;      // and on the calling thread
    int64_t tail_k = -1;           // the k-core peeled by minimum degree (-1: none, the whole graph: 0)
};

parallel_peeling_outcome peel_in_parallel(const simple_graph& graph, const parallel_peeling_settings& settings);
