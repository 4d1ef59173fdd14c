// Progress of a densest run on standard error. On a terminal the lines go
// through the progress line (progress_ticker.h), cut to the terminal's
// width so they never wrap: the exact mode's steps (the peeling, each
// minimum cut) each on a line of their own above it, the solver's
// iterations as the line itself, redrawn at most 20 times a second, and
// the final state left on a line of its own. Otherwise plain lines: one per
// exact step, and at most four a second for the iterations (a log of a long
// run stays short), the first and the last point always.
#pragma once

#include <cstdint>
#include <string>

#include "certified_run.h"
#include "progress_ticker.h"

struct progress_printer {
    bool enabled = false;
    progress_ticker* terminal = nullptr;  // the terminal's progress line; none: plain lines
    int64_t limit = 0;  // the iteration limit; -1 for the exact mode's steps (peeling, minimum cuts)
    double last_drawn = -1.0;
    bool drew = false;
    int64_t last_iteration = -1;  // of the point drawn last

    void show(const certified_point& point);
    // The final state, so the last line is the last point.
    void finish(const certified_point& point);
};

// Standard error's terminal width in columns; 80 when it cannot be told.
int terminal_width();

// The text of a progress line for `point`, at most `width` characters
// (no limit when width is 0): "iteration i/limit ...", or with limit -1
// "peeling ..." for point 0 and "minimum cut k ..." for the k-th round.
std::string progress_line(const certified_point& point, int64_t limit, int width);
