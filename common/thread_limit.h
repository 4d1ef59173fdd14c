// How many threads this process can start, so that a thread count beyond
// it ends with one line and exit status 1 instead of a crash inside the
// OpenMP runtime.
//
// Two things bound it. Every thread reserves its stack in the address
// space, which the programs cap at physical memory plus swap, so the
// runtime's thread creation fails past (free address space) / (stack
// size). And the runtime keeps per-thread start data on the starting
// thread's own stack, which overflows (a segmentation fault) for tens of
// thousands of threads.
#pragma once

#include <cstdint>
#include <string>

// The address space in use now (VmSize), 0 when it cannot be read.
uint64_t address_space_in_use();

// The largest thread count that can be started now (at least 1).
int64_t startable_threads();

// Empty when `requested` threads can be started; otherwise the reason, for
// example "OMP_NUM_THREADS asks for 65536 threads, but at most 2895 can be
// started here (8 MiB of stack each in 23.4 GiB of address space)". `what`
// names where the count came from.
std::string thread_count_problem(int64_t requested, const std::string& what);
