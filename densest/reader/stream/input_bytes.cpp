// Reading the input: positioned reads of a regular file on several
// threads, a stream otherwise, inflating gzip on the way; and the check
// that a regular file held still.
#include "input_bytes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "gzip_stream.h"
#include "inflate_ahead.h"
#include "parallel_failure.h"
#include "sized_members.h"

namespace {

// One positioned read is at most this long, and a batch is read in pieces
// of this much.
constexpr size_t max_read = size_t{1} << 30;
constexpr size_t read_piece = size_t{1} << 20;

[[noreturn]] void fail_read() { throw std::runtime_error(std::string("cannot read: ") + std::strerror(errno)); }

[[noreturn]] void fail_changed() { throw std::runtime_error("the file changed while it was read"); }

// Reads until `want` bytes or the end; returns how many. `between`, when
// set, runs after every read, also one a signal cut short.
size_t read_fully(int fd, char* out, size_t want, const std::function<void()>& between = {}) {
    size_t done = 0;
    while (done < want) {
        const ssize_t got = ::read(fd, out + done, std::min(want - done, max_read));
        if (got > 0) done += static_cast<size_t>(got);
        else if (got == 0) break;
        else if (errno != EINTR) fail_read();
        if (between) between();
    }
    return done;
}

size_t pread_fully(int fd, char* out, size_t want, uint64_t offset) {
    size_t done = 0;
    while (done < want) {
        const ssize_t got = ::pread(fd, out + done, std::min(want - done, max_read), static_cast<off_t>(offset + done));
        if (got > 0) done += static_cast<size_t>(got);
        else if (got == 0) break;
        else if (errno != EINTR) fail_read();
    }
    return done;
}

// Waits until `fd` can be read or `wake_fd` is signalled; false for the
// latter.
bool wait_readable(int fd, int wake_fd) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            fail_read();
        }
        if (watched[1].revents != 0) return false;
        if (watched[0].revents != 0) return true;
    }
}

}  // namespace

bool has_gzip_magic(const char* data, size_t size) {
    return size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
}

input_source::input_source(int fd, bool inflate_gzip, std::function<void()> after_read,
                           std::function<void()> between_reads, std::atomic<uint64_t>* bytes_read)
    : fd_(fd), after_read_(std::move(after_read)), between_reads_(std::move(between_reads)), bytes_read_(bytes_read) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        regular_ = true;
        size_before_ = info.st_size;
        modified_seconds_ = info.st_mtim.tv_sec;
        modified_nanoseconds_ = info.st_mtim.tv_nsec;
    }
    char magic[2];
    size_t got = 0;
    if (regular_) {
        got = pread_fully(fd_, magic, 2, 0);
    } else {
        got = read_fully(fd_, magic, 2, between_reads_);
        peeked_.assign(magic, got);
    }
    if (inflate_gzip && has_gzip_magic(magic, got) && regular_ && first_member_states_size()) {
        members_.reset(new sized_members(
            [this](char* out, size_t want, uint64_t offset) {
                const size_t read = pread_fully(fd_, out, want, offset);
                count(read);
                return read;
            },
            static_cast<uint64_t>(size_before_)));
    } else if (inflate_gzip && has_gzip_magic(magic, got)) {
        std::unique_ptr<gzip_stream> stream(
            new gzip_stream([this](char* out, size_t capacity) { return pull_compressed(out, capacity); }));
        std::function<void()> interrupt;
        if (!regular_) {
            // A pipe may hold still for ever; a positioned read never does.
            wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
            if (wake_fd_ < 0) fail_read();
            interrupt = [this] {
                const uint64_t one = 1;
                if (::write(wake_fd_, &one, sizeof one) < 0) return;
            };
        }
        inflater_.reset(new inflate_ahead(std::move(stream), std::move(interrupt)));
    }
}

bool input_source::first_member_states_size() const {
    unsigned char head[64];
    const size_t got = pread_fully(fd_, reinterpret_cast<char*>(head), sizeof head, 0);
    return sized_members::states_size(head, got);
}

input_source::~input_source() {
    inflater_.reset();  // joins the inflating thread before anything it reads goes
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

size_t input_source::pull_compressed(char* out, size_t capacity) {
    if (peeked_used_ < peeked_.size()) {
        const size_t n = std::min(capacity, peeked_.size() - peeked_used_);
        std::memcpy(out, peeked_.data() + peeked_used_, n);
        peeked_used_ += n;
        return n;
    }
    if (regular_) {
        const size_t got = pread_fully(fd_, out, capacity, offset_);
        offset_ += got;
        count(got);
        return got;
    }
    // A pipe: what it holds now (the inflater asks again), so that text is
    // inflated as soon as its bytes come.
    for (;;) {
        // Stopped: the reader is gone, and what this returns is never read.
        if (!wait_readable(fd_, wake_fd_)) return 0;
        const ssize_t got = ::read(fd_, out, std::min(capacity, max_read));
        if (got >= 0) {
            count(static_cast<size_t>(got));
            return static_cast<size_t>(got);
        }
        if (errno != EINTR) fail_read();
    }
}

size_t input_source::read_stream(char* out, size_t want) {
    size_t done = 0;
    if (peeked_used_ < peeked_.size()) {
        done = std::min(want, peeked_.size() - peeked_used_);
        std::memcpy(out, peeked_.data() + peeked_used_, done);
        peeked_used_ += done;
    }
    if (done < want) done += read_fully(fd_, out + done, want - done, between_reads_);
    count(done);
    return done;
}

void input_source::read_at(char* out, size_t want, uint64_t offset) const {
    if (pread_fully(fd_, out, want, offset) != want) fail_changed();
    count(want);
}

size_t input_source::read(char* out, size_t want, int threads) {
    if (between_reads_) between_reads_();
    if (members_) return members_->read(out, want, threads);
    if (inflater_) return inflater_->read(out, want);
    if (!regular_) return read_stream(out, want);
    // Up to the size the file had: every byte below it must still be there.
    const uint64_t size = static_cast<uint64_t>(size_before_);
    const size_t total = static_cast<size_t>(std::min<uint64_t>(want, size - std::min(size, offset_)));
    // Pieces of read_piece, each read by whichever thread is free, so that a
    // thread the system holds back delays one piece, not a share.
    const size_t pieces = std::max<size_t>(1, (total + read_piece - 1) / read_piece);
    bool short_read = false;
    const uint64_t base = offset_;
    parallel_failure failure;
#pragma omp parallel for num_threads(static_cast<int>(std::min<size_t>(pieces, static_cast<size_t>(std::max(threads, 1))))) \
    schedule(dynamic, 1) reduction(|| : short_read)
    for (size_t k = 0; k < pieces; ++k) {
        const size_t begin = std::min(total, k * read_piece);
        const size_t length = std::min(total, begin + read_piece) - begin;
        failure.run([&] {
            if (length > 0 && pread_fully(fd_, out + begin, length, base + begin) != length) short_read = true;
        });
    }
    failure.rethrow();
    if (short_read) fail_changed();
    offset_ += total;
    count(total);
    return total;
}

void input_source::finish() {
    if (random_access()) {
        // A byte beyond the size it had means the file grew.
        char extra;
        if (pread_fully(fd_, &extra, 1, static_cast<uint64_t>(size_before_)) != 0) fail_changed();
    }
    if (after_read_) after_read_();
    if (changed()) fail_changed();
}

bool input_source::changed() const {
    if (!regular_) return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return true;
    return info.st_size != size_before_ || info.st_mtim.tv_sec != modified_seconds_ ||
           info.st_mtim.tv_nsec != modified_nanoseconds_;
}

std::string gunzip(const std::string& packed) {
    size_t used = 0;
    gzip_stream stream([&](char* out, size_t capacity) {
        const size_t n = std::min(capacity, packed.size() - used);
        std::memcpy(out, packed.data() + used, n);
        used += n;
        return n;
    });
    std::string text;
    std::unique_ptr<char[]> block(new char[size_t{1} << 16]);
    while (const size_t got = stream.read(block.get(), size_t{1} << 16)) text.append(block.get(), got);
    return text;
}
