// The stop poll of the runs' long steps, and the relative gap.
#include "run_events.h"

#include <omp.h>

#include "step_poll.h"

std::function<void()> stop_poll(const stop_check& should_stop, stop_reason& asked) {
    if (!should_stop) return {};
    return [&should_stop, &asked] {
        // Any parallel region, also one that runs on one thread (its body
        // is still a function no exception may leave).
        if (omp_get_level() != 0) return;
        const stop_reason reason = should_stop();
        if (reason != stop_reason::interrupt && reason != stop_reason::time_limit) return;
        asked = reason;
        throw step_abandoned{};
    };
}

double relative_gap(double lower, double upper) {
    if (upper == 0.0) return 0.0;
    return (upper - lower) / upper;
}
