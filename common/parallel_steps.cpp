// Prefix sums on threads, and the pages of a new array faulted in on
// threads.
#include "parallel_steps.h"

#include <sys/mman.h>

#include <cstdint>

void populate_pages(void* data, size_t bytes, int threads) {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t slice = uintptr_t{2} << 20;  // a huge page
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + slice - 1) & ~(slice - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(slice - 1);
    if (end <= begin) return;
    const size_t slices = static_cast<size_t>((end - begin) / slice);
    // Whole slices only (madvise takes page-aligned ranges); the partial
    // ends fault in as usual.
#pragma omp parallel for num_threads(threads_for_work(slices, 8, threads)) schedule(static)
    for (size_t k = 0; k < slices; ++k) ::madvise(reinterpret_cast<void*>(begin + k * slice), slice, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}

namespace {

// Each thread sums its piece, the piece totals are summed in order, and
// each thread writes its piece's sums from the total before it.
void prefix_sum(int64_t* a, size_t size, int threads, bool inclusive) {
    const int team = threads_for_work(size, size_t{1} << 18, threads);
    std::vector<int64_t> totals(static_cast<size_t>(team) + 1, 0);
#pragma omp parallel num_threads(team)
    {
        const size_t t = static_cast<size_t>(omp_get_thread_num());
        const size_t begin = size * t / static_cast<size_t>(team);
        const size_t end = size * (t + 1) / static_cast<size_t>(team);
        int64_t sum = 0;
        for (size_t i = begin; i < end; ++i) sum += a[i];
        totals[t + 1] = sum;
#pragma omp barrier
#pragma omp single
        for (size_t k = 1; k < totals.size(); ++k) totals[k] += totals[k - 1];
        int64_t running = totals[t];
        for (size_t i = begin; i < end; ++i) {
            const int64_t value = a[i];
            if (inclusive) running += value;
            a[i] = running;
            if (!inclusive) running += value;
        }
    }
}

}  // namespace

void inclusive_prefix_sum(int64_t* a, size_t size, int threads) { prefix_sum(a, size, threads, true); }

void exclusive_prefix_sum(int64_t* a, size_t size, int threads) { prefix_sum(a, size, threads, false); }
