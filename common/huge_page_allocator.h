// An allocator for the large arrays the solvers walk at random: blocks of
// 8 MiB or more are aligned to 2 MiB and advised for transparent huge pages, which cuts
// TLB misses on random reads (the advice is a hint; nothing depends on it).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

template <class T>
struct huge_page_allocator {
    using value_type = T;

    static constexpr size_t huge_page = size_t{2} << 20;
    static constexpr size_t huge_threshold = size_t{8} << 20;

    huge_page_allocator() = default;
    template <class U>
    huge_page_allocator(const huge_page_allocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        const size_t alignment = bytes >= huge_threshold ? huge_page : 64;
        const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
        void* block = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
        if (block == nullptr) throw std::bad_alloc();
        if (alignment == huge_page) ::madvise(block, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { std::free(block); }
};

template <class T, class U>
bool operator==(const huge_page_allocator<T>&, const huge_page_allocator<U>&) {
    return true;
}
template <class T, class U>
bool operator!=(const huge_page_allocator<T>&, const huge_page_allocator<U>&) {
    return false;
}

// Gives a plain vector of `count` value-initialised elements whose storage is
// advised for huge pages before it is first touched, for vectors whose type
// is fixed by an interface. touch(storage, bytes) runs before the elements
// are initialised (to fault the pages in on several threads, say).
// Room for `count` elements in the empty vector `v`, its storage advised for
// huge pages and not yet touched (for a vector filled by appending).
template <class T>
void reserve_huge_pages(std::vector<T>& v, size_t count) {
    v.reserve(count);
    constexpr size_t huge_page = huge_page_allocator<T>::huge_page;
    const size_t bytes = count * sizeof(T);
    if (bytes >= huge_page_allocator<T>::huge_threshold) {
        const auto first = reinterpret_cast<uintptr_t>(v.data());
        const uintptr_t begin = (first + huge_page - 1) & ~(huge_page - 1);
        const uintptr_t end = (first + bytes) & ~(huge_page - 1);
        if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

template <class T, class Touch>
std::vector<T> make_huge_page_vector(size_t count, Touch touch) {
    std::vector<T> v;
    reserve_huge_pages(v, count);
    const size_t bytes = count * sizeof(T);
    touch(static_cast<void*>(v.data()), bytes);
    v.resize(count);
    return v;
}

template <class T>
std::vector<T> make_huge_page_vector(size_t count) {
    return make_huge_page_vector<T>(count, [](void*, size_t) {});
}
