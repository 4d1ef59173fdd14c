// Stopping a long step part way. The long serial loops (the peelings, the
// maximum flow, the solvers' set-up and evaluations) call a step_poll_counter's
// tick() at every vertex or operation; every few thousand ticks it reaches a
// safe point, where giving up leaves nothing half-changed that anyone reads
// afterwards. A caller that wants to be able to stop there installs a poll for
// its thread (step_poll_scope), which throws step_abandoned to give the step
// up; the caller catches it and keeps what the steps before had found.
//
// Without a poll installed (the three solver programs never install one) a
// safe point does nothing. A poll must not throw inside an OpenMP parallel
// region, even one that runs on one thread, which no exception may leave
// (densest's poll, stop_poll() in certified_run.h, checks omp_get_level()).
#pragma once

#include <cstdint>
#include <functional>

// Thrown by a poll to give up the step it was asked from.
struct step_abandoned {};

// Installs `poll` for the calling thread while the scope lives (the one
// installed before comes back after it).
class step_poll_scope {
public:
    explicit step_poll_scope(std::function<void()> poll);
    ~step_poll_scope();
    step_poll_scope(const step_poll_scope&) = delete;
    step_poll_scope& operator=(const step_poll_scope&) = delete;

private:
    std::function<void()> poll_;
    const std::function<void()>* previous_;
};

// The poll installed for the calling thread, or nullptr: a scope nested
// inside another calls it from its own poll to keep the outer stops working.
const std::function<void()>* installed_step_poll();

// A safe point: runs the calling thread's poll, if any. May throw
// step_abandoned.
void step_poll_point();

// Counts the work of a loop and reaches a safe point every 4096 ticks.
struct step_poll_counter {
    uint32_t ticks = 0;
    void tick() {
        if ((++ticks & 4095u) == 0) step_poll_point();
    }
};
