// The inflating thread and its ring of chunks.
//
// Chunks are allocated on demand up to the ring's size and then reused, so
// the steady state allocates nothing. The thread owns a chunk while it
// fills it, the reader while it copies one out; the ready queue and the
// free list pass them over under the mutex, which orders the bytes.
#include "inflate_ahead.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t chunk_bytes = size_t{1} << 20;
constexpr size_t min_chunks = 4;
}  // namespace

inflate_ahead::inflate_ahead(std::unique_ptr<gzip_stream> stream, std::function<void()> interrupt)
    : stream_(std::move(stream)), interrupt_(std::move(interrupt)), chunks_allowed_(min_chunks),
      thread_([this] { run(); }) {}

inflate_ahead::~inflate_ahead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    emptied_.notify_all();
    if (interrupt_) interrupt_();
    thread_.join();
}

void inflate_ahead::run() {
    for (;;) {
        chunk c;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            emptied_.wait(lock, [&] { return stop_ || !free_.empty() || chunks_made_ < chunks_allowed_; });
            if (stop_) return;
            if (!free_.empty()) {
                c = std::move(free_.back());
                free_.pop_back();
            } else {
                ++chunks_made_;
            }
        }
        std::exception_ptr fault;
        c.size = 0;  // a reused chunk holds old text
        try {
            if (!c.bytes) c.bytes.reset(new char[chunk_bytes]);
            c.size = stream_->read(c.bytes.get(), chunk_bytes);
        } catch (...) {
            fault = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (fault) fault_ = fault;
        else if (c.size == 0) ended_ = true;
        if (c.size > 0) ready_.push_back(std::move(c));
        else if (c.bytes) free_.push_back(std::move(c));
        filled_.notify_one();
        if (fault_ || ended_) return;
    }
}

size_t inflate_ahead::read(char* out, size_t want) {
    {
        // About one request ahead of this one.
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t allowed = std::max(min_chunks, (want + chunk_bytes - 1) / chunk_bytes + 2);
        if (allowed > chunks_allowed_) {
            chunks_allowed_ = allowed;
            emptied_.notify_one();
        }
    }
    size_t done = 0;
    while (done < want) {
        if (current_used_ < current_.size) {
            const size_t n = std::min(want - done, current_.size - current_used_);
            std::memcpy(out + done, current_.bytes.get() + current_used_, n);
            current_used_ += n;
            done += n;
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (current_.bytes) {
            free_.push_back(std::move(current_));
            current_ = chunk{};
            emptied_.notify_one();
        }
        filled_.wait(lock, [&] { return !ready_.empty() || ended_ || fault_; });
        if (ready_.empty()) {
            if (fault_) std::rethrow_exception(fault_);
            break;  // the end
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        current_used_ = 0;
    }
    return done;
}
