// Small parallel building blocks of densest's reader and peeling: prefix
// sums and a sort, on OpenMP threads. Each gives exactly what its serial
// form gives, whatever the number of threads.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Threads worth starting for `work` items at about `grain` items a
// thread, at most `threads`.
inline int threads_for_work(size_t work, size_t grain, int threads) {
    const size_t useful = std::max<size_t>(1, work / std::max<size_t>(grain, 1));
    return static_cast<int>(std::min<size_t>(useful, static_cast<size_t>(std::max(threads, 1))));
}

// Faults in the pages of [data, data + bytes) on up to `threads` threads,
// each a slice, so that the kernel zeroes fresh pages in parallel (the
// contents are left as they are). Without kernel support, nothing.
void populate_pages(void* data, size_t bytes, int threads);

// a[i] becomes a[0] + ... + a[i].
void inclusive_prefix_sum(int64_t* a, size_t size, int threads);
// a[i] becomes a[0] + ... + a[i - 1] (a[0] becomes 0).
void exclusive_prefix_sum(int64_t* a, size_t size, int threads);

// Sorts `values` and drops repeats. The pieces are sorted on the threads,
// then merged pairwise.
template <class T, class Less = std::less<T>>
void parallel_sort_unique(std::vector<T>& values, int threads, Less less = Less{}) {
    const size_t size = values.size();
    const int team = threads_for_work(size, size_t{1} << 16, threads);
    if (team <= 1) {
        std::sort(values.begin(), values.end(), less);
    } else {
        std::vector<size_t> bounds(static_cast<size_t>(team) + 1);
        for (int k = 0; k <= team; ++k) bounds[static_cast<size_t>(k)] = size * static_cast<size_t>(k) / static_cast<size_t>(team);
#pragma omp parallel for num_threads(team) schedule(static, 1)
        for (int k = 0; k < team; ++k)
            std::sort(values.begin() + static_cast<std::ptrdiff_t>(bounds[static_cast<size_t>(k)]),
                      values.begin() + static_cast<std::ptrdiff_t>(bounds[static_cast<size_t>(k) + 1]), less);
        std::vector<T> other(size);
        std::vector<T>* from = &values;
        std::vector<T>* to = &other;
        while (bounds.size() > 2) {
            const size_t pairs = (bounds.size() - 1) / 2;
            const bool odd = (bounds.size() - 1) % 2 == 1;
#pragma omp parallel for num_threads(std::max<int>(1, static_cast<int>(pairs))) schedule(static, 1)
            for (size_t p = 0; p < pairs + (odd ? 1 : 0); ++p) {
                const auto at = [&](std::vector<T>* v, size_t i) { return v->begin() + static_cast<std::ptrdiff_t>(i); };
                const size_t a = bounds[2 * p];
                const size_t b = bounds[std::min(2 * p + 1, bounds.size() - 1)];
                const size_t c = bounds[std::min(2 * p + 2, bounds.size() - 1)];
                std::merge(at(from, a), at(from, b), at(from, b), at(from, c), at(to, a), less);
            }
            std::vector<size_t> merged;
            for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
            if (merged.back() != size) merged.push_back(size);
            bounds.swap(merged);
            std::swap(from, to);
        }
        if (from != &values) values.swap(other);
    }
    const auto same = [&less](const T& x, const T& y) { return !less(x, y) && !less(y, x); };
    values.erase(std::unique(values.begin(), values.end(), same), values.end());
}
