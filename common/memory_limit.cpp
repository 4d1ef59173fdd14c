// Memory budget of the process.
#include "memory_limit.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "sanitized_build.h"

uint64_t memory_budget_bytes() {
    uint64_t budget = UINT64_MAX;
    struct sysinfo info {};
    // sysinfo counts in units of mem_unit bytes, hence the product. If the call fails, the budget
    // stays UINT64_MAX, which limit_address_space takes as unknown, unless a finite RLIMIT_AS
    // lowers it below.
    if (sysinfo(&info) == 0)
        budget = (static_cast<uint64_t>(info.totalram) + static_cast<uint64_t>(info.totalswap)) * info.mem_unit;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(limit.rlim_cur) < budget)
        budget = static_cast<uint64_t>(limit.rlim_cur);
    return budget;
}

uint64_t available_memory_bytes() {
    const uint64_t budget = memory_budget_bytes();
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    if (info == nullptr) return budget;
    char line[256];
    uint64_t available = budget;
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, info) != nullptr) {
        // sscanf returns 1 only on the line with this label, so other lines are passed over;
        // without a match the budget stands.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            available = static_cast<uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(info);
    return available < budget ? available : budget;
}

void keep_large_blocks_mapped() {
    // A fixed threshold also turns off glibc's raising of it after frees.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void limit_address_space() {
#ifndef DSG_SANITIZED
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    const uint64_t budget = memory_budget_bytes();
    if (budget == UINT64_MAX) return;
    // Only the soft limit is lowered, never raised; rlim_max goes back as getrlimit gave it. A
    // failed setrlimit leaves the old limit in force.
    if (limit.rlim_cur == RLIM_INFINITY || static_cast<uint64_t>(limit.rlim_cur) > budget) {
        limit.rlim_cur = static_cast<rlim_t>(budget);
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
}

void check_vertex_memory(int64_t n) {
    // Each vertex takes an 8-byte offset and an 8-byte double, and the + 1 covers the extra end
    // offset: n = 1048575 needs exactly 16 MiB.
    const uint64_t vertex_bytes = 16 * (static_cast<uint64_t>(n) + 1);
    const uint64_t available = available_memory_bytes();
    if (vertex_bytes > available)
        throw std::runtime_error("out of memory: " + std::to_string(n) + " vertices need " +
                                 std::to_string(vertex_bytes >> 20) + " MiB, more than the " +
                                 std::to_string(available >> 20) + " MiB available");
}
