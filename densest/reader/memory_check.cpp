// Checking a large allocation against what is left.
#include "memory_check.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "memory_limit.h"

namespace {

// Field `field` (0: the address space, 1: the resident set) of
// /proc/self/statm in bytes, or 0 when it cannot be read.
uint64_t statm_bytes(int field) {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long long pages[2] = {0, 0};
    const bool read = std::fscanf(statm, "%llu %llu", &pages[0], &pages[1]) == 2;
    std::fclose(statm);
    // The kernel reports both fields in pages, hence the multiplication. A line that yields fewer
    // than two numbers gives 0, just as a failed open does.
    return read ? static_cast<uint64_t>(pages[field]) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

uint64_t address_space_in_use() { return statm_bytes(0); }

uint64_t mib_up(uint64_t bytes) { return (bytes + (uint64_t{1} << 20) - 1) >> 20; }

}  // namespace

uint64_t memory_left_bytes() {
    uint64_t left = available_memory_bytes();
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
        // An unreadable statm counts as 0 bytes in use, so the whole limit is then taken as free.
        const uint64_t used = address_space_in_use();
        const uint64_t rest = used < cap ? cap - used : 0;
        if (rest < left) left = rest;
    }
    return left;
}

void check_memory(uint64_t bytes, const std::string& what) {
    const uint64_t left = memory_left_bytes();
    if (bytes <= left) return;
    // The need is rounded up and the rest down, so the message cannot show two equal sizes: 10 MiB
    // and one byte against 10 MiB reads as 11 against 10.
    throw std::runtime_error("out of memory: " + std::to_string(mib_up(bytes)) + " MiB needed for " + what +
                             ", more than the " + std::to_string(left >> 20) + " MiB available");
}

uint64_t resident_bytes() { return statm_bytes(1); }

void release_pages(const void* begin, const void* end) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounds inward, since the edge pages may hold a neighbour's data. With 4096-byte pages, 5000
    // to 13000 becomes 8192 to 12288, one page.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
    // A range without a whole page ends with last at or below first, and the unsigned length would
    // wrap.
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
