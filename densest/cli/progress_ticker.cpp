// Drawing the progress line of the quiet phases.
#include "progress_ticker.h"

#include <cstdio>

#include "progress.h"

namespace {

using ticker_clock = std::chrono::steady_clock;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(ticker_clock::now().time_since_epoch()).count();
}

// "1.2 MB": a byte count in the largest unit that keeps it at least 1.
std::string bytes_text(double bytes) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB"};
    int unit = 0;
    while (bytes >= 1000.0 && unit < 4) {
        bytes /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

}  // namespace

std::string ticker_line(run_phase phase, uint64_t bytes, uint64_t total, double seconds, int width) {
    std::string text;
    char part[96];
    if (phase == run_phase::reading) {
        // Parts read twice (a binary file's look back) count again.
        if (total > 0 && bytes > total) bytes = total;
        text = "reading " + bytes_text(static_cast<double>(bytes));
        if (total > 0) {
            std::snprintf(part, sizeof part, " of %s  %.0f%%", bytes_text(static_cast<double>(total)).c_str(),
                          100.0 * static_cast<double>(bytes) / static_cast<double>(total));
            text += part;
        }
        // A rate over less than a tick says little.
        if (seconds >= 0.2) {
            const double rate = static_cast<double>(bytes) / seconds;
            text += "  " + bytes_text(rate) + "/s";
            if (total > 0 && rate > 0.0) {
                std::snprintf(part, sizeof part, "  %.1f s left", static_cast<double>(total - bytes) / rate);
                text += part;
            }
        }
    } else {
        std::snprintf(part, sizeof part, "%s  %.1f s", phase == run_phase::peeling ? "peeling" : "setting up",
                      seconds);
        text = part;
    }
    if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    return text;
}

progress_ticker::progress_ticker(bool on) : on_(on) {
    phase_start_ns_.store(now_ns());
    if (on_) drawer_ = std::thread([this] { draw_until_stopped(); });
}

progress_ticker::~progress_ticker() { stop(); }

void progress_ticker::set_total(uint64_t bytes) {
    total_.store(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    draw_locked();
}

void progress_ticker::enter(run_phase phase) {
    phase_start_ns_.store(now_ns());
    phase_.store(static_cast<int>(phase));
    std::lock_guard<std::mutex> lock(mutex_);
    draw_locked();
}

void progress_ticker::draw_locked() {
    if (!on_ || stopping_) return;
    const double seconds = static_cast<double>(now_ns() - phase_start_ns_.load()) * 1e-9;
    // One column short of the width: a full line wraps on some terminals.
    const std::string line = ticker_line(static_cast<run_phase>(phase_.load()), bytes_.load(), total_.load(), seconds,
                                         terminal_width() - 1);
    // A failed write only loses a redraw; the run's own output reports a
    // standard error that is gone.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    drew_ = true;
}

void progress_ticker::stop() {
    if (!drawer_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    drawer_.join();
}

void progress_ticker::draw_until_stopped() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) draw_locked();
    if (drew_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}
