// A team of threads for many short parallel steps on a machine that may be
// busy: the peeling's levels.
//
// run(wanted, work) calls work(i) on the calling thread (i = 0) and on the
// team's threads that are awake to join, at most `wanted` in all, each with
// its own i, and returns once every call that started has returned. A
// thread that is not running when the step starts (its core taken by
// another program) is not waited for: the work must be shared out by the
// calls themselves (pieces taken from an atomic counter), never by i, so
// that the calls that do start finish it between them.
//
// Between steps a thread spins for a short while and then sleeps on a
// condition variable. A step therefore costs a wake-up, never the minutes
// of spinning threads taking turns with a busy machine's other programs
// (OpenMP's default wait keeps every idle thread spinning, and each step
// then waits for the slowest of them to get a core back).
//
// `work` must not throw.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class step_team {
public:
    // Starts threads - 1 threads (none for threads <= 1), or as many of them
    // as can be started: threads() says how many the team has.
    explicit step_team(int threads);
    ~step_team();
    step_team(const step_team&) = delete;
    step_team& operator=(const step_team&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    template <class Work>
    void run(int wanted, Work&& work) {
        if (wanted <= 1 || workers_.empty()) {
            work(0);
            return;
        }
        struct call final : job {
            Work* w;
            explicit call(Work* x) : w(x) {}
            void operator()(int i) override { (*w)(i); }
        } c(&work);
        start(&c, wanted);
        work(0);
        finish();
    }

private:
    struct job {
        virtual void operator()(int i) = 0;

    protected:
        ~job() = default;
    };
    void start(job* j, int wanted);
    void finish();
    void serve();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    job* job_ = nullptr;         // the step open to joining, if any
    int wanted_ = 0;
    int joined_ = 0;             // calls started in this step, the caller's included
    int running_ = 0;            // the team's calls not yet returned
    bool stop_ = false;
    std::atomic<uint64_t> generation_{0};  // steps started, read while spinning
};
