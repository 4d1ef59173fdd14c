// The certified gap's run as its caller sees it when a stop comes inside
// its set-up: the solvers' lists are built as part of the set-up, so the
// seconds of the point a stop there hands out count them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "certified_run.h"
#include "exact_support.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A random graph of 100000 vertices and about 800000 edges, whose lists take
// many safe points to build. The stop check is first asked inside their
// building and says stop at its tenth question: the run began before the
// first question and handed its point out after the tenth, so the point's
// seconds are at least the time between the two (an order that holds on
// any machine, however loaded).
TEST(CertifiedRun, AStopWhileTheListsAreBuiltCountsTheirTime) {
    const simple_graph graph = exact_test::uniform_graph(23, 100000, 800000);
    for (const solver_kind solver : {solver_kind::fista, solver_kind::frankwolfe}) {
        SCOPED_TRACE(solver == solver_kind::fista ? "fista" : "frankwolfe");
        int asks = 0;
        clock_type::time_point first_ask;
        clock_type::time_point tenth_ask;
        const stop_check should_stop = [&]() -> std::optional<stop_reason> {
            ++asks;
            if (asks == 1) first_ask = clock_type::now();
            if (asks < 10) return std::nullopt;
            tenth_ask = clock_type::now();
            return stop_reason::interrupt;
        };
        const certified_result run = certified_run(graph, solver, 100, 0.0, {}, should_stop);
        ASSERT_EQ(asks, 10);
        EXPECT_EQ(run.stopped_by, stop_reason::interrupt);
        EXPECT_EQ(run.found_by, set_source::whole_graph);
        EXPECT_EQ(run.last.iteration, 0);
        EXPECT_GE(run.last.seconds, seconds_between(first_ask, tenth_ask));
    }
}

}  // namespace
