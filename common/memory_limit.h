// Keeping memory demands within what the machine has, so that a graph too
// large for it ends with an "out of memory" error instead of the kernel's
// OOM killer or an abort.
#pragma once

#include <cstdint>

// Physical memory plus swap, or the process's address-space limit when
// that is lower.
uint64_t memory_budget_bytes();

// The memory the machine can give now (MemAvailable: free memory plus what
// the kernel can reclaim), never above memory_budget_bytes(); the budget
// when it cannot be read.
uint64_t available_memory_bytes();

// The lists' offsets and the reference loads take 16 bytes a vertex
// whatever the edges: a vertex count `n` whose arrays the machine cannot
// give now raises std::runtime_error ("out of memory: ..."), before anything
// is allocated or touched.
void check_vertex_memory(int64_t n);

// Keeps every large block in its own mapping, returned to the system when
// freed: the evaluations allocate and free their working storage on every
// call, and a heap that raised its mapping threshold would fragment and
// grow with every iteration.
void keep_large_blocks_mapped();

// Lowers the process's address-space limit to memory_budget_bytes(), so an
// allocation that could never be backed fails at once (std::bad_alloc)
// instead of being granted and killed later. Not done in sanitizer builds,
// which reserve large shadow regions.
void limit_address_space();
