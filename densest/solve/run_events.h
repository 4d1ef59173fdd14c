// What every run of `densest` hands out and asks, whichever method it uses
// (the certified run, the exact mode): its points, its stop check and the
// reasons it ends.
#pragma once

#include <cstdint>
#include <functional>

// Why a run ended: the gap target was met, the iteration limit was reached,
// the caller asked it to stop (a signal, a time limit), or (the exact mode)
// the optimum was proved.
enum class stop_reason { gap, iterations, interrupt, time_limit, optimal };

struct certified_point {
    int64_t iteration = 0;  // 0 after the set-up
    double seconds = 0.0;   // since the solver started
    double lower = 0.0;     // best density found
    double upper = 0.0;     // smallest upper bound so far
    double gap = 0.0;       // (upper - lower) / upper, 0 when upper is 0
};

using point_observer = std::function<void(const certified_point&)>;
// Asked after every point: stop_reason::gap and ::iterations mean "go on";
// anything else ends the run there, with that reason.
using stop_check = std::function<stop_reason()>;

// A poll for step_poll_scope: asks `should_stop` and, when it says stop
// (interrupt or time_limit), notes the reason in `asked` and gives the step
// up (throws step_abandoned); never inside an OpenMP parallel region, even
// one on a single thread (omp_get_level() > 0). Empty when `should_stop` is.
std::function<void()> stop_poll(const stop_check& should_stop, stop_reason& asked);

// (upper - lower) / upper, and 0 when upper is 0 (a graph without edges).
double relative_gap(double lower, double upper);
