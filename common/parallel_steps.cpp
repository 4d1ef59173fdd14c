// Prefix sums on threads, and the pages of a new array faulted in on
// threads.
#include "parallel_steps.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

void populate_pages(void* data, size_t bytes, int threads) {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t slice = uintptr_t{2} << 20;  // a huge page
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + slice - 1) & ~(slice - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(slice - 1);
    if (end <= begin) return;
    const size_t slices = static_cast<size_t>((end - begin) / slice);
    // Whole slices only (madvise takes page-aligned ranges); the partial
    // ends fault in as usual. Each slice goes to whichever thread is free,
    // so a thread the system holds back delays one slice, not a share.
#pragma omp parallel for num_threads(threads_for_work(slices, 1, threads)) schedule(dynamic, 1)
    for (size_t k = 0; k < slices; ++k) ::madvise(reinterpret_cast<void*>(begin + k * slice), slice, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
    (void)threads;
#endif
}

namespace {

// The array is cut into pieces, several a thread, each taken by whichever
// thread is free (so a thread the system holds back delays one piece, not
// a share of the array): each piece is summed, the piece totals are
// summed in order, and each piece's sums are written from the total
// before it. The pieces depend on the size alone, never on the threads.
constexpr size_t prefix_piece = size_t{1} << 16;

void prefix_sum(int64_t* a, size_t size, int threads, bool inclusive) {
    const size_t pieces = std::max<size_t>(1, (size + prefix_piece - 1) / prefix_piece);
    const int team = threads_for_work(size, size_t{1} << 18, threads);
    std::vector<int64_t> totals(pieces + 1, 0);
#pragma omp parallel num_threads(team)
    {
#pragma omp for schedule(dynamic, 1)
        for (size_t k = 0; k < pieces; ++k) {
            const size_t end = std::min(size, (k + 1) * prefix_piece);
            int64_t sum = 0;
            for (size_t i = k * prefix_piece; i < end; ++i) sum += a[i];
            totals[k + 1] = sum;
        }
#pragma omp single
        for (size_t k = 1; k < totals.size(); ++k) totals[k] += totals[k - 1];
#pragma omp for schedule(dynamic, 1)
        for (size_t k = 0; k < pieces; ++k) {
            const size_t end = std::min(size, (k + 1) * prefix_piece);
            int64_t running = totals[k];
            for (size_t i = k * prefix_piece; i < end; ++i) {
                const int64_t value = a[i];
                if (inclusive) running += value;
                a[i] = running;
                if (!inclusive) running += value;
            }
        }
    }
}

}  // namespace

void inclusive_prefix_sum(int64_t* a, size_t size, int threads) { prefix_sum(a, size, threads, true); }

void exclusive_prefix_sum(int64_t* a, size_t size, int threads) { prefix_sum(a, size, threads, false); }
