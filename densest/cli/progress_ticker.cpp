// Drawing the progress line.
#include "progress_ticker.h"

#include <cstdio>

#include "progress.h"

namespace {

using ticker_clock = std::chrono::steady_clock;

// "1.2 MB": a byte count in the largest unit that keeps it at least 1.
std::string bytes_text(double bytes) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB"};
    int unit = 0;
    // Units step by 1000, not 1024: 1234567 becomes 1.234567 after two divisions and prints as
    // "1.2 MB". The bound of 4 is the last index of units, so 5e15 bytes stay "5000.0 TB" instead
    // of reading past the table.
    while (bytes >= 1000.0 && unit < 4) {
        bytes /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

}  // namespace

std::string ticker_line(run_phase phase, uint64_t bytes, uint64_t total, double seconds, int width,
                        int64_t round) {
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
            // An average since the phase began, not the current speed. The 0.2 s floor also keeps
            // the division away from zero seconds.
            const double rate = static_cast<double>(bytes) / seconds;
            text += "  " + bytes_text(rate) + "/s";
            if (total > 0 && rate > 0.0) {
                // The difference is unsigned, so it relies on bytes having been capped at total
                // above. With 6 MB of 10 MB read in 2 s, the rate is 3 MB/s and 4 MB remain: "1.3
                // s left".
                std::snprintf(part, sizeof part, "  %.1f s left", static_cast<double>(total - bytes) / rate);
                text += part;
            }
        }
    } else if (phase == run_phase::cut) {
        std::snprintf(part, sizeof part, "cut %lld  %.1f s", static_cast<long long>(round), seconds);
        text = part;
    } else {
        const char* name = phase == run_phase::peeling ? "peeling" : phase == run_phase::core ? "core" : "setting up";
        std::snprintf(part, sizeof part, "%s  %.1f s", name, seconds);
        text = part;
    }
    if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    return text;
}

progress_ticker::progress_ticker(bool on, std::chrono::milliseconds interval)
    : phase_start_(ticker_clock::now()), on_(on), interval_(interval) {
    // The thread starts in the body, once every other member is initialised, since it uses them at
    // once. When off there is no thread, and stop() returns immediately.
    if (on_) drawer_ = std::thread([this] { draw_until_stopped(); });
}

progress_ticker::~progress_ticker() { stop(); }

void progress_ticker::set_total(uint64_t bytes) {
    total_.store(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    draw_locked();
}

void progress_ticker::enter(run_phase phase, int64_t round) {
    std::lock_guard<std::mutex> lock(mutex_);
    kind_ = line_kind::phase;
    phase_ = phase;
    round_ = round;
    // Restarted for each phase, so the seconds shown count from this call.
    phase_start_ = ticker_clock::now();
    draw_locked();
}

void progress_ticker::show(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    kind_ = line_kind::text;
    text_ = text;
    draw_locked();
}

void progress_ticker::print(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    clear_locked();
    std::fprintf(stderr, "%s\n", text.c_str());
    // With no kind left, draw_locked() draws nothing until the next enter() or show().
    if (kind_ == line_kind::text) kind_ = line_kind::none;
    draw_locked();
    std::fflush(stderr);
}

void progress_ticker::draw_locked() {
    // Checking stopping_ here keeps a late enter() or show() from putting a line back after stop()
    // has begun.
    if (!on_ || stopping_ || kind_ == line_kind::none) return;
    // One column short of the width: a full line wraps on some terminals.
    const int width = terminal_width() - 1;
    std::string line = text_;
    if (kind_ == line_kind::phase)
        line = ticker_line(phase_, bytes_.load(), total_.load(),
                           std::chrono::duration<double>(ticker_clock::now() - phase_start_).count(), width, round_);
    else if (width > 0 && line.size() > static_cast<size_t>(width))
        line.resize(static_cast<size_t>(width));
    // A failed write only loses a redraw; the run's own output reports a
    // standard error that is gone.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void progress_ticker::clear_locked() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void progress_ticker::stop() {
    if (!drawer_.joinable()) return;
    {
        // Setting the flag under the mutex means the drawer cannot miss it between testing the
        // flag and going to sleep. The lock must be released before the join, because the drawer
        // needs the mutex to wake and clear the line.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    drawer_.join();
}

void progress_ticker::draw_until_stopped() {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for gives up the mutex while it sleeps and returns the flag: false after an interval,
    // which redraws, true on a stop, which ends the loop. Only a phase's line has a running time
    // to refresh; a shown text changes through show() alone.
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; }))
        if (kind_ == line_kind::phase) draw_locked();
    clear_locked();
    std::fflush(stderr);
}
