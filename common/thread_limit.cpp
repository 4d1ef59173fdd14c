// Bounds on the thread count from the address space and the stack.
#include "thread_limit.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The stack the OpenMP runtime gives each thread: OMP_STACKSIZE (a number
// with an optional B, K, M or G suffix, kilobytes without one) or
// GOMP_STACKSIZE (kilobytes) when set, else the threads' default.
uint64_t thread_stack_bytes() {
    for (const char* name : {"OMP_STACKSIZE", "GOMP_STACKSIZE"}) {
        const char* text = std::getenv(name);
        if (text == nullptr) continue;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text, &end, 10);
        if (end == text) continue;
        while (*end == ' ') ++end;
        uint64_t unit = 1024;
        if (std::strcmp(name, "OMP_STACKSIZE") == 0) {
            switch (*end) {
                case 'b': case 'B': unit = 1; break;
                case 'm': case 'M': unit = uint64_t{1} << 20; break;
                case 'g': case 'G': unit = uint64_t{1} << 30; break;
                default: break;
            }
        }
        if (value > 0) return static_cast<uint64_t>(value) * unit;
    }
    pthread_attr_t attributes;
    size_t bytes = 0;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &bytes);
        pthread_attr_destroy(&attributes);
    }
    return bytes > 0 ? bytes : uint64_t{8} << 20;
}

uint64_t address_space_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<uint64_t>(limit.rlim_cur);
}

std::string gibibytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / static_cast<double>(1u << 30));
    return text;
}

std::string mebibytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MiB", static_cast<double>(bytes) / static_cast<double>(1u << 20));
    return text;
}

// Start data of about a hundred bytes per thread on the starting thread's
// stack: a kilobyte per thread leaves the stack room for everything else.
constexpr uint64_t start_stack_bytes_per_thread = 1024;
// A guard page and the thread's own control block beside each stack.
constexpr uint64_t thread_overhead_bytes = 64 * 1024;

}  // namespace

uint64_t address_space_in_use() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    unsigned long long kib = 0;
    uint64_t bytes = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmSize: %llu kB", &kib) == 1) {
            bytes = static_cast<uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}

int64_t startable_threads() {
    uint64_t count = UINT64_MAX;
    const uint64_t limit = address_space_limit();
    if (limit != UINT64_MAX) {
        const uint64_t used = address_space_in_use();
        const uint64_t free_space = limit > used ? limit - used : 0;
        count = free_space / (thread_stack_bytes() + thread_overhead_bytes);
    }
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY)
        count = std::min<uint64_t>(count, static_cast<uint64_t>(stack.rlim_cur) / start_stack_bytes_per_thread);
    // The main thread is always there.
    return static_cast<int64_t>(std::max<uint64_t>(std::min<uint64_t>(count, INT32_MAX), 1));
}

std::string thread_count_problem(int64_t requested, const std::string& what) {
    const int64_t most = startable_threads();
    if (requested <= most) return "";
    std::string reason = what + " asks for " + std::to_string(requested) + " threads, but at most " +
                         std::to_string(most) + " can be started here";
    const uint64_t limit = address_space_limit();
    if (limit != UINT64_MAX)
        reason += " (" + mebibytes(thread_stack_bytes()) + " of stack each in " + gibibytes(limit) +
                  " of address space)";
    return reason;
}
