// The part of reading a graph that no reader can avoid: every record put
// into the lists of both its ends, entries written at random. Given a
// bin32 file, this holds its records in memory, counts the lists and
// faults in the pages of the list array (none of it timed), then times
// only that scatter, on THREADS threads taking chunks of records as they
// are free, with atomic cursors and prefetching as densest's graph
// builder does. For bench/scatter_ratio.sh, which sets it against the
// reading of the same file.
//
//   scatter_limit FILE THREADS [REPEATS]
// prints one line per run: the seconds and the nanoseconds per entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "huge_page_allocator.h"
#include "parallel_steps.h"
#include "prefetch.h"

namespace {

constexpr size_t chunk_records = size_t{1} << 17;

inline int64_t fetch_add(int64_t* at) { return __atomic_fetch_add(at, 1, __ATOMIC_RELAXED); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scatter_limit FILE THREADS [REPEATS]\n");
        return 2;
    }
    const int threads = std::atoi(argv[2]);
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 1;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const size_t records = static_cast<size_t>(info.st_size) / 8;
    std::vector<uint32_t> ids(2 * records);
    for (size_t done = 0; done < 8 * records;) {
        const ssize_t got = ::pread(fd, reinterpret_cast<char*>(ids.data()) + done, 8 * records - done,
                                    static_cast<off_t>(done));
        if (got <= 0) {
            std::perror(argv[1]);
            return 1;
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    uint32_t largest = 0;
    for (const uint32_t id : ids) largest = std::max(largest, id);
    const size_t n = size_t{largest} + 1;
    std::vector<int64_t> starts(n + 1, 0);
    for (size_t r = 0; r < records; ++r)
        if (ids[2 * r] != ids[2 * r + 1]) {
            ++starts[ids[2 * r] + 1];
            ++starts[ids[2 * r + 1] + 1];
        }
    for (size_t u = 0; u < n; ++u) starts[u + 1] += starts[u];
    const size_t entries = static_cast<size_t>(starts[n]);
    std::vector<int32_t> lists = make_huge_page_vector<int32_t>(
        entries, [threads](void* data, size_t bytes) { populate_pages(data, bytes, threads); });
    const int32_t* pairs = reinterpret_cast<const int32_t*>(ids.data());
    const size_t chunks = (records + chunk_records - 1) / chunk_records;
    for (int run = 0; run < repeats; ++run) {
        std::vector<int64_t> cursor(starts.begin(), starts.end() - 1);
        int64_t* at = cursor.data();
        int32_t* out = lists.data();
        const auto start = std::chrono::steady_clock::now();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
        for (size_t k = 0; k < chunks; ++k) {
            const size_t begin = k * chunk_records;
            const size_t end = std::min(records, begin + chunk_records);
            constexpr size_t far = static_cast<size_t>(prefetch_distance);
            for (size_t r = begin; r < end; ++r) {
                if (r + far < end) {
                    prefetch_for_write(&at[pairs[2 * (r + far)]]);
                    prefetch_for_write(&at[pairs[2 * (r + far) + 1]]);
                }
                if (r + far / 2 < end) {
                    prefetch_for_write(&out[__atomic_load_n(&at[pairs[2 * (r + far / 2)]], __ATOMIC_RELAXED)]);
                    prefetch_for_write(&out[__atomic_load_n(&at[pairs[2 * (r + far / 2) + 1]], __ATOMIC_RELAXED)]);
                }
                const int32_t u = pairs[2 * r];
                const int32_t v = pairs[2 * r + 1];
                if (u == v) continue;
                out[fetch_add(&at[u])] = v;
                out[fetch_add(&at[v])] = u;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("seconds %.4f entries %zu ns_per_entry %.3f\n", seconds, entries,
                    seconds * 1e9 / static_cast<double>(entries));
    }
    return 0;
}
