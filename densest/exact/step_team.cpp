// The threads of step_team.h.
#include "step_team.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

// How long a thread keeps looking for the next step before it sleeps: long
// enough to cover the calling thread's work between two steps of a level
// on an idle machine, short enough that on a busy one the spinning takes
// little from the threads that have work.
constexpr std::chrono::microseconds spin_for{50};

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

step_team::step_team(int threads) {
    // A thread that cannot be started (no room left for its stack, in a
    // tight address space) leaves a smaller team: the calls share each
    // step's work out between them, so fewer threads only take longer. A
    // throw out of here would destroy the threads already started unjoined.
    workers_.reserve(static_cast<size_t>(std::max(threads - 1, 0)));
    for (int i = 1; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

step_team::~step_team() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void step_team::start(job* j, int wanted) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = j;
        wanted_ = wanted;
        joined_ = 1;
        running_ = 0;
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
}

void step_team::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;  // no call starts after this
    done_.wait(lock, [this] { return running_ == 0; });
}

void step_team::serve() {
    uint64_t seen = 0;
    for (;;) {
        const auto spin_start = std::chrono::steady_clock::now();
        for (int i = 1; generation_.load(std::memory_order_acquire) == seen; ++i) {
            pause_briefly();
            if ((i & 63) == 0 && std::chrono::steady_clock::now() - spin_start > spin_for) break;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || generation_.load(std::memory_order_relaxed) != seen; });
        if (stop_) return;
        seen = generation_.load(std::memory_order_relaxed);
        if (job_ == nullptr || joined_ >= wanted_) continue;
        const int i = joined_++;
        ++running_;
        job* j = job_;
        lock.unlock();
        (*j)(i);
        lock.lock();
        if (--running_ == 0) done_.notify_one();
    }
}
