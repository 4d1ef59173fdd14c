// The progress line on a terminal, the one writer of that line: a thread
// redraws it four times a second from a shared status (bytes read, or the
// phase and when it began: reading the input, the peeling or the solver's
// set-up, the extraction of the core, each minimum cut) until it is
// stopped, which clears the line before anything else is printed on
// standard error. The step printer (progress.h) hands its lines to it, so a
// finished step's line is never printed over half a progress line.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

enum class run_phase { reading, peeling, setting_up, core, cut };

// The text of the line: "reading 1.2 MB of 3.4 MB  35%  12.0 MB/s  0.2 s
// left" (without " of ..." and the time left when `total` is 0, unknown),
// or "peeling  1.5 s", "core  0.3 s", and "cut 2  4.1 s" for the minimum
// cut of round `round`; at most `width` characters (no limit when 0).
std::string ticker_line(run_phase phase, uint64_t bytes, uint64_t total, double seconds, int width,
                        int64_t round = 0);

class progress_ticker {
public:
    // Draws only when `on` (standard error a terminal, not --quiet), every
    // `interval` (shorter in tests, which wait for redraws).
    explicit progress_ticker(bool on, std::chrono::milliseconds interval = std::chrono::milliseconds(250));
    ~progress_ticker();
    progress_ticker(const progress_ticker&) = delete;
    progress_ticker& operator=(const progress_ticker&) = delete;

    // The reader adds the bytes it took to this (of the file as stored:
    // compressed bytes for gzip).
    std::atomic<uint64_t>* bytes_read() { return &bytes_; }
    // The size of the input when it is known (a regular file). Draws the
    // reading's line at once, so that even a short read shows it.
    void set_total(uint64_t bytes);
    // The line becomes the phase's (`round`: the minimum cut's), drawn at
    // once and redrawn with its time until the next change.
    void enter(run_phase phase, int64_t round = 0);
    // The line becomes `text` (a step's state, which the caller redraws as
    // it changes), drawn at once.
    void show(const std::string& text);
    // `text` on a line of its own above the progress line: the line is
    // cleared first, and a phase's line drawn again below it (a text shown
    // is not: the line printed is newer). When not drawing (not on, or
    // stopped), `text` is simply written.
    void print(const std::string& text);
    // Ends the drawing and clears the line; safe to call again.
    void stop();

private:
    enum class line_kind { phase, text, none };

    void draw_until_stopped();
    // With mutex_ held.
    void draw_locked();
    void clear_locked();

    std::atomic<uint64_t> bytes_{0};
    std::atomic<uint64_t> total_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    line_kind kind_ = line_kind::phase;
    run_phase phase_ = run_phase::reading;
    int64_t round_ = 0;
    std::chrono::steady_clock::time_point phase_start_;
    std::string text_;
    bool stopping_ = false;
    bool drawn_ = false;  // a line is on the screen, not cleared
    const bool on_;
    const std::chrono::milliseconds interval_;
    std::thread drawer_;
};
