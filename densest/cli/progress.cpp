// Drawing the progress line.
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// A progress output that is gone (a closed pipe: `2>&1 | head`) ends the
// run: the outputs are then left as they were.
void check_written() {
    errno = 0;
    if (std::fflush(stderr) != 0 || std::ferror(stderr) != 0)
        throw std::runtime_error(std::string("cannot write the progress to standard error: ") +
                                 std::strerror(errno != 0 ? errno : EIO));
}

}  // namespace

int terminal_width() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

std::string progress_line(const certified_point& point, int64_t limit, int width) {
    char step[64];
    if (limit >= 0)
        std::snprintf(step, sizeof step, "iteration %lld/%lld", static_cast<long long>(point.iteration),
                      static_cast<long long>(limit));
    else if (point.iteration == 0)
        std::snprintf(step, sizeof step, "peeling");
    else
        std::snprintf(step, sizeof step, "minimum cut %lld", static_cast<long long>(point.iteration));
    char line[256];
    std::snprintf(line, sizeof line, "%s  %.3f s  lower %.10g  upper %.10g  gap %.3e", step, point.seconds,
                  point.lower, point.upper, point.gap);
    std::string text = line;
    if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    return text;
}

void progress_printer::show(const certified_point& point) {
    if (!enabled) return;
    // The exact mode's few steps each get a line of their own.
    const double spacing = limit < 0 ? 0.0 : terminal != nullptr ? 0.05 : 0.25;
    if (drew && point.seconds - last_drawn < spacing && point.iteration != limit) return;
    if (terminal == nullptr)
        std::fprintf(stderr, "%s\n", progress_line(point, limit, 0).c_str());
    else if (limit < 0)
        terminal->print(progress_line(point, limit, terminal_width() - 1));
    else
        // One column short of the width: a line that fills the last column
        // wraps on some terminals.
        terminal->show(progress_line(point, limit, terminal_width() - 1));
    check_written();
    last_drawn = point.seconds;
    last_iteration = point.iteration;
    drew = true;
}

void progress_printer::finish(const certified_point& point) {
    if (!enabled) return;
    if (terminal != nullptr && limit >= 0) {
        // The solver's final state stays on the screen.
        terminal->print(progress_line(point, limit, terminal_width() - 1));
        check_written();
        return;
    }
    if (!drew || point.iteration != last_iteration || point.seconds != last_drawn) {
        drew = false;
        show(point);
    }
}
