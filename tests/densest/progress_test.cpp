// The progress printer: how many lines a run leaves on standard error when
// it is no terminal, and that the run's final state is always among them.
// The points' own times are the clock, so the cases need no waiting.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "progress.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

certified_point point_at(int64_t iteration, double seconds) {
    certified_point point;
    point.iteration = iteration;
    point.seconds = seconds;
    point.lower = 1.0;
    point.upper = 2.0;
    point.gap = 0.5;
    return point;
}

struct printed_run {
    const char* name;
    int64_t limit;        // the printer's iteration limit
    int64_t last;         // the run stops after this point
    double step_seconds;  // between points
    size_t least_lines, most_lines;
};

std::ostream& operator<<(std::ostream& out, const printed_run& run) { return out << run.name; }

class PlainProgressTest : public testing::TestWithParam<printed_run> {};

TEST_P(PlainProgressTest, FewLinesEndingOnTheLastPoint) {
    const printed_run& run = GetParam();
    progress_printer printer{true, false, run.limit};
    testing::internal::CaptureStderr();
    for (int64_t i = 0; i <= run.last; ++i) printer.show(point_at(i, static_cast<double>(i) * run.step_seconds));
    printer.finish(point_at(run.last, static_cast<double>(run.last) * run.step_seconds));
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(lines.size(), run.least_lines);
    EXPECT_LE(lines.size(), run.most_lines);
    EXPECT_EQ(lines.front(), progress_line(point_at(0, 0.0), run.limit, 0));
    EXPECT_EQ(lines.back(), progress_line(point_at(run.last, static_cast<double>(run.last) * run.step_seconds),
                                          run.limit, 0));
    // No point is printed twice.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, PlainProgressTest,
    testing::Values(
        // 1,000 iterations in 1 s: four a second, and the last.
        printed_run{"ThousandIterationsInASecond", 1000, 1000, 0.001, 2, 6},
        // Stopped early (the gap reached, a signal): the point it stopped at.
        printed_run{"StoppedBeforeTheLimit", 1000, 537, 0.001, 2, 4},
        // Slow iterations: each its own line.
        printed_run{"SlowIterations", 5, 5, 1.0, 6, 6},
        // The exact mode's steps (peeling, each minimum cut) all shown.
        printed_run{"ExactSteps", -1, 3, 0.001, 4, 4}),
    [](const testing::TestParamInfo<printed_run>& param_info) { return std::string(param_info.param.name); });

TEST(Progress, FinishAloneShowsTheFinalState) {
    progress_printer printer{true, false, 100};
    testing::internal::CaptureStderr();
    printer.finish(point_at(0, 0.0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), progress_line(point_at(0, 0.0), 100, 0) + "\n");
}

TEST(Progress, QuietPrintsNothing) {
    progress_printer printer{false, false, 100};
    testing::internal::CaptureStderr();
    for (int64_t i = 0; i <= 100; ++i) printer.show(point_at(i, static_cast<double>(i)));
    printer.finish(point_at(100, 100.0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
