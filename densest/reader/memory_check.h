// The memory budget of `densest`'s reader: before each large allocation it
// knows how many bytes it needs, and a graph that cannot fit ends with one
// line naming both sizes instead of an allocation failure deep inside (or
// the kernel's OOM killer).
#pragma once

#include <cstdint>
#include <string>

// What the process can still have: the memory the machine can give now
// (available_memory_bytes), and no more than what is left of its
// address-space limit, if it has one.
uint64_t memory_left_bytes();

// Throws std::runtime_error("out of memory: N MiB needed for WHAT, more
// than the M MiB available") when `bytes` exceeds memory_left_bytes().
void check_memory(uint64_t bytes, const std::string& what);

// The memory the process holds now (its resident set), or 0 when it cannot
// be told.
uint64_t resident_bytes();

// Gives the whole pages inside [begin, end) back to the system; they read
// as zeros if touched again. For memory that is done with before its
// allocation is freed.
void release_pages(const void* begin, const void* end);
