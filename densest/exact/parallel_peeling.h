// The peeling the exact search starts from, on many threads where the work
// is large and on one where it is not: every vertex's core number, the size
// of every k-core, and a dense first set.
//
// The large part of a graph is peeled level by level: at level k, every
// vertex of degree at most k in what is left is removed and gets core
// number k. A level whose removals hold many list entries is one step on
// the threads (step_team.h), however deep its removals cascade: each thread
// removes the vertices it makes fall to the level itself; the decrements
// to a hub (a vertex of large degree) are counted by each thread apart and
// applied once at the step's end, where the one subtraction that passes the
// level schedules it for a further step of the same level. A small level,
// and a small scan that starts a level, run on the calling thread, so the
// steps are few and each pays for itself. The vertices far above the level
// are left out of the scans, and counted as they lose neighbours, until
// they come near it. Once most list entries of what is
// left lead to removed vertices, the rest is peeled on the subgraph it
// induces (a stage), whose arrays are small. Once what is left (at a level's
// end exactly a k-core, whose own core numbers are those in the whole
// graph) is small, it is peeled by minimum degree on one thread
// (min_degree_peeling.h), as a small graph is from the start.
//
// What the exact search takes from it, and why each part is exact: the
// core numbers of the vertices, because it prunes to the ceil(rho)-core by
// them (dense_core.h) and a vertex given too small a number would be cut
// away from a densest set; the sizes of the cores, for the memory check of
// the cut, counted from the degrees left at each level's start; the
// largest core number, the upper bound shown until the optimum is proved;
// and the first set with its own edge count, whose density is the lower
// bound rho the pruning starts from. The first set is the densest of every k-core
// and of the remainders of the last minimum-degree peeling, so it is at
// least as dense as every k-core (which holds a set of at least half the
// optimum density).
//
// The set removed at each level is every vertex of core number k, whoever
// removes it, in whatever order and in however many steps; the scans share their work out in
// pieces fixed by the sizes alone; and a stage or the minimum-degree
// peeling starts at a level fixed by the sizes alone. So the outcome is the
// same for any number of threads, however the threads share a level.
#pragma once

#include <cstdint>

#include "min_degree_peeling.h"
#include "simple_graph.h"

struct parallel_peeling_settings {
    int threads = 1;
    // What is left (first the whole graph) is peeled by minimum degree on
    // one thread once it has at most this many list entries (2m).
    int64_t serial_arcs = int64_t{1} << 22;
    // The removals of a level get a thread for each this many list entries
    // of the vertices queued, at most `threads`; with fewer than twice as
    // many they run on the calling thread (which hands them to the threads
    // once its queue holds that many).
    int64_t parallel_step = int64_t{1} << 15;
    // A scan gets a thread for each this many vertices it reads, likewise.
    int64_t scan_step = int64_t{1} << 13;
    // The peeling goes on with the subgraph induced by what is left once
    // that holds at most this share of the entries of its vertices' lists
    // (0: never).
    double compact_share = 0.25;
    // When every vertex left is scanned at smallest degree d, the ones of
    // degree above 2d + bound_floor are left out of the scans that follow
    // (counted as they lose neighbours) until no other vertex is left.
    int64_t bound_floor = 16;
    // The vertices a thread removes itself, from a stack of its own, before
    // it hands further ones to the level's queue.
    int own_stack = 32;
    // On the threads, the decrements to a vertex of degree above this (and
    // above the level) are counted by each thread apart and applied at the
    // step's end (0: never), in a table of 2^hub_table_bits slots; a thread
    // whose table is half full lowers the other hubs' degrees one by one.
    int64_t hub_degree = 1024;
    int hub_table_bits = 14;
};

struct parallel_peeling_outcome {
    peeling_outcome peel;
    int64_t levels = 0;            // peeled level by level
    int64_t parallel_steps = 0;    // layers and scans on the threads
    int64_t serial_steps = 0;      // and on the calling thread
    int64_t stages = 0;            // subgraphs of what was left taken
    int64_t handed_to_queue = 0;   // vertices the threads' stacks had no room for
    int64_t hub_decrements = 0;    // decrements to hubs counted apart
    int64_t bounds = 0;            // scans of every vertex left after the first
    int64_t tail_k = -1;           // the k-core peeled by minimum degree (-1: none, the whole graph: 0)
};

parallel_peeling_outcome peel_in_parallel(const simple_graph& graph, const parallel_peeling_settings& settings);
