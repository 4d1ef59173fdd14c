// Prefix sums on threads: each thread sums its piece, the piece totals are
// summed in order, and each thread adds the total before its piece.
#include "parallel_steps.h"

void inclusive_prefix_sum(int64_t* a, size_t size, int threads) {
    const int team = threads_for_work(size, size_t{1} << 18, threads);
    if (team <= 1) {
        for (size_t i = 1; i < size; ++i) a[i] += a[i - 1];
        return;
    }
    std::vector<int64_t> totals(static_cast<size_t>(team) + 1, 0);
#pragma omp parallel num_threads(team)
    {
        const size_t t = static_cast<size_t>(omp_get_thread_num());
        const size_t begin = size * t / static_cast<size_t>(team);
        const size_t end = size * (t + 1) / static_cast<size_t>(team);
        for (size_t i = begin + 1; i < end; ++i) a[i] += a[i - 1];
        totals[t + 1] = end > begin ? a[end - 1] : 0;
#pragma omp barrier
#pragma omp single
        for (size_t k = 1; k < totals.size(); ++k) totals[k] += totals[k - 1];
        const int64_t before = totals[t];
        for (size_t i = begin; i < end; ++i) a[i] += before;
    }
}
