// gzip text inflated ahead on a thread of its own, so that the next
// batch's text is being inflated while the current batch is parsed.
//
// The inflating thread fills a small ring of fixed-size chunks (about two
// of the largest requests ahead); read copies them out in order. A fault on
// that thread (corrupt or truncated data, a failed read) is raised by read
// once every byte before it has been delivered, and by every read after,
// so the reader sees the text and the faults in the order of the stream.
// The destructor stops and joins the thread: call `interrupt` (given at
// construction) to wake a thread blocked in its input.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gzip_stream.h"

class inflate_ahead {
public:
    // `interrupt` runs in the destructor, before the join; it must make a
    // pull blocked on its input return or throw.
    inflate_ahead(std::unique_ptr<gzip_stream> stream, std::function<void()> interrupt = {});
    ~inflate_ahead();
    inflate_ahead(const inflate_ahead&) = delete;
    inflate_ahead& operator=(const inflate_ahead&) = delete;

    // As gzip_stream::read: up to `want` bytes, fewer only at the end; a
    // fault before `want` bytes is raised (the bytes of this call dropped).
    size_t read(char* out, size_t want);

private:
    struct chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };
    void run();

    std::unique_ptr<gzip_stream> stream_;
    std::function<void()> interrupt_;

    std::mutex mutex_;
    std::condition_variable filled_;  // a chunk, the end or a fault is ready
    std::condition_variable emptied_; // a chunk is free, or stop
    std::deque<chunk> ready_;         // inflated, in order
    std::vector<chunk> free_;
    size_t chunks_allowed_;           // ready and being filled, at most
    size_t chunks_made_ = 0;
    bool ended_ = false;              // after the last ready chunk
    std::exception_ptr fault_;        // after the last ready chunk
    bool stop_ = false;

    chunk current_;  // the consumer's, being copied out
    size_t current_used_ = 0;

    std::thread thread_;  // last: starts once the rest is set up
};
