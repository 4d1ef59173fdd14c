// The progress line of the long quiet phases on a terminal (reading the
// input, the set-up before the first step): a thread redraws it four
// times a second from a shared status (bytes read, the phase and when it
// began) until it is stopped, which clears the line before anything else
// is printed on standard error.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

enum class run_phase { reading, peeling, setting_up };

// The text of the line: "reading 1.2 MB of 3.4 MB  35%  12.0 MB/s  0.2 s
// left" (without " of ..." and the time left when `total` is 0, unknown),
// or "peeling  1.5 s"; at most `width` characters (no limit when 0).
std::string ticker_line(run_phase phase, uint64_t bytes, uint64_t total, double seconds, int width);

class progress_ticker {
public:
    // Draws only when `on` (standard error a terminal, not --quiet).
    explicit progress_ticker(bool on);
    ~progress_ticker();
    progress_ticker(const progress_ticker&) = delete;
    progress_ticker& operator=(const progress_ticker&) = delete;

    // The reader adds the bytes it took to this (of the file as stored:
    // compressed bytes for gzip).
    std::atomic<uint64_t>* bytes_read() { return &bytes_; }
    // The size of the input when it is known (a regular file). Draws the
    // reading's line at once, so that even a short read shows it.
    void set_total(uint64_t bytes);
    // Draws the new phase's line at once.
    void enter(run_phase phase);
    // Ends the drawing and clears the line; safe to call again.
    void stop();

private:
    void draw_until_stopped();
    // With mutex_ held.
    void draw_locked();

    std::atomic<uint64_t> bytes_{0};
    std::atomic<uint64_t> total_{0};
    std::atomic<int> phase_{static_cast<int>(run_phase::reading)};
    std::atomic<int64_t> phase_start_ns_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool on_;
    bool stopping_ = false;
    bool drew_ = false;
    std::thread drawer_;
};
