// The bytes of `densest`'s input, as they come: a regular file is read with
// positioned reads on several threads at once, anything else (a pipe, a
// terminal) as a stream, and gzip data is inflated as a stream, ahead of
// the reader on a thread of its own (inflate_ahead.h), or, in a regular
// file whose members state their sizes (as bgzip writes them), member by
// member on all threads (sized_members.h). Nothing holds the whole input:
// the readers take it a batch at a time.
//
// A regular file must hold still while it is read: its size and
// modification time are compared before and after, and bytes read while
// another process wrote or truncated it may be a graph that never existed
// as a file (a record cut inside an id), so a change is refused ("the file
// changed while it was read").
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class inflate_ahead;
class sized_members;

class input_source {
public:
    // Reads `fd`, which stays open and owned by the caller. When
    // `inflate_gzip` is set and the input starts with the gzip magic bytes,
    // what is read is the inflated text. `after_read` runs between the last
    // read and the second look at the file (tests change the file there).
    // `between_reads` runs on the reading thread before each batch and after
    // each read of a stream, including one a signal cut short, so it can end
    // the reading by throwing (the Python module's Ctrl-C and memory budget).
    // `bytes_read`, when set, counts the bytes taken from `fd` (before
    // inflating), once per read, for a progress line.
    input_source(int fd, bool inflate_gzip, std::function<void()> after_read = {},
                 std::function<void()> between_reads = {}, std::atomic<uint64_t>* bytes_read = nullptr);
    ~input_source();
    input_source(const input_source&) = delete;
    input_source& operator=(const input_source&) = delete;

    bool gzip() const { return inflater_ != nullptr || members_ != nullptr; }
    // gzip whose members state their sizes, inflated on all threads.
    bool members_in_parallel() const { return members_ != nullptr; }
    // A regular file read as it is: its size is known, and it can be read
    // at any offset (read_at).
    bool random_access() const { return regular_ && !gzip(); }
    // The size of a random-access file.
    uint64_t size() const { return static_cast<uint64_t>(size_before_); }

    // Fills `out` with the next bytes, up to `want`; fewer only at the end
    // of the input, 0 once it is over. A regular file is read on up to
    // `threads` threads.
    size_t read(char* out, size_t want, int threads);

    // Reads `want` bytes at `offset` of a random-access file (safe to call
    // from several threads); a file that ended early has changed.
    void read_at(char* out, size_t want, uint64_t offset) const;

    // Once everything is read: runs `after_read` and refuses a regular
    // file that changed.
    void finish();

    // After a problem with the input: whether a regular file changed
    // meanwhile (which is then the problem to report, as what was read may
    // never have been the file).
    bool changed() const;

private:
    void count(size_t bytes) const {
        if (bytes_read_ != nullptr) bytes_read_->fetch_add(bytes, std::memory_order_relaxed);
    }
    size_t read_stream(char* out, size_t want);
    bool first_member_states_size() const;
    // The compressed bytes, for the inflating thread: fewer than
    // `capacity` whenever a pipe holds fewer.
    size_t pull_compressed(char* out, size_t capacity);

    int fd_;
    bool regular_ = false;
    off_t size_before_ = 0;
    int64_t modified_seconds_ = 0;
    int64_t modified_nanoseconds_ = 0;
    uint64_t offset_ = 0;  // of the next byte of a random-access file
    std::string peeked_;   // bytes read from a stream to look for the magic
    size_t peeked_used_ = 0;
    std::function<void()> after_read_;
    std::function<void()> between_reads_;
    std::atomic<uint64_t>* bytes_read_;
    // Signalled to wake the inflating thread from a blocked pipe read.
    int wake_fd_ = -1;
    std::unique_ptr<sized_members> members_;
    std::unique_ptr<inflate_ahead> inflater_;  // last: its thread reads the members above
};

// Whether `data` starts with the two gzip magic bytes.
bool has_gzip_magic(const char* data, size_t size);

// Inflates `packed` whole (every member in turn, zero padding after the
// last ignored), with the errors of the streamed reader; for tests and
// tools that hold the bytes already.
std::string gunzip(const std::string& packed);
