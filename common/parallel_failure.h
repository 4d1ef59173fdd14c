// Exceptions and OpenMP parallel regions: an exception that leaves a
// region ends the program (std::terminate), so each piece of work in a
// region runs under a parallel_failure, which keeps the first exception
// thrown, and the caller throws it after the region:
//
//     parallel_failure failure;
//     #pragma omp parallel for
//     for (size_t k = 0; k < count; ++k) failure.run([&] { work(k); });
//     failure.rethrow();
//
// Once one piece has failed, the pieces not yet started are skipped: the
// region ends soon, and a failed allocation is not repeated on every
// thread.
#pragma once

#include <atomic>
#include <exception>
#include <utility>

// The C++ runtime's per-thread exception state lives in thread-local
// storage that a library loaded at run time (the Python module's) gets only
// on its first use in each thread, from the heap, and the C library ends the
// process when that allocation fails. Taken before the work, it is there
// when a throw comes at the moment the memory runs out.
// (The call is declared pure: its result is stored so that it is made.)
inline void take_exception_state() noexcept {
    volatile int uncaught = std::uncaught_exceptions();
    static_cast<void>(uncaught);
}

class parallel_failure {
public:
    // Runs body() unless a piece has failed; what it throws stays here.
    template <class Body>
    void run(Body&& body) noexcept {
        if (failed()) return;
        take_exception_state();
        try {
            std::forward<Body>(body)();
        } catch (...) {
            keep(std::current_exception());
        }
    }
    bool failed() const noexcept { return failed_.load(std::memory_order_relaxed); }
    // After the region, on the thread that started it: throws the
    // exception kept, if any.
    void rethrow() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    // The first to claim the slot writes it; the end of the region makes
    // it visible to rethrow().
    void keep(std::exception_ptr error) noexcept {
        if (!claimed_.exchange(true, std::memory_order_acq_rel)) error_ = std::move(error);
        failed_.store(true, std::memory_order_relaxed);
    }
    std::atomic<bool> claimed_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;
};
