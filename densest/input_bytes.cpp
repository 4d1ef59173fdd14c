// Reading the input whole, checking that it held still, and inflating gzip.
#include "input_bytes.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// What tells that a regular file was written to: its size and its
// modification time (to the nanosecond the file system keeps).
struct file_state {
    bool regular = false;
    off_t size = 0;
    timespec modified{};
};

// Anything but a regular file, and a failed fstat as well, comes back with regular false. Before
// reading, that turns the change check off; after reading a regular file, it counts as a change.
file_state state_of(int fd) {
    file_state state;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return state;
    state.regular = true;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    return state;
}

bool same_state(const file_state& a, const file_state& b) {
    return a.regular == b.regular && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

std::string read_everything(int fd, const std::function<void()>& after_read) {
    const file_state before = state_of(fd);
    // A regular file fits in its size and one byte more (the byte that
    // tells it grew); anything else grows by doubling.
    constexpr size_t chunk = size_t{1} << 20;
    constexpr size_t max_read = size_t{1} << 30;
    // For a 100-byte file the buffer holds 101, so the read that returns 0 still has room and
    // nothing is regrown. An empty file gets 1 byte: a read of 0 bytes would look like the end of
    // the input.
    std::string data(before.regular ? static_cast<size_t>(before.size) + 1 : chunk, '\0');
    size_t used = 0;
    for (;;) {
        // The second bound matters for small files that grew: a full 101-byte buffer becomes
        // 1048677 bytes, not 202.
        if (used == data.size()) data.resize(std::max(2 * data.size(), used + chunk));
        const ssize_t got = ::read(fd, &data[used], std::min(data.size() - used, max_read));
        if (got > 0) {
            used += static_cast<size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // An interrupted read falls through and is tried again with used unchanged.
            throw std::runtime_error(std::string("cannot read: ") + std::strerror(errno));
        }
    }
    data.resize(used);
    if (after_read) after_read();
    if (before.regular && !same_state(before, state_of(fd)))
        throw std::runtime_error("the file changed while it was read");
    return data;
}

// The casts matter where char is signed: there the byte 0x8b would compare as -117 and never
// match.
bool has_gzip_magic(const std::string& data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

std::string gunzip(const std::string& packed) {
    z_stream stream{};
    // 15 is the largest deflate window; adding 16 makes zlib expect a gzip header and trailer.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) throw std::bad_alloc();
    std::string out;
    // The floor of 64 KiB keeps the size above zero, so the doubling below always makes room.
    out.resize(std::max<size_t>(packed.size() * 4, size_t{1} << 16));
    size_t produced = 0;
    size_t consumed = 0;
    constexpr size_t max_step = size_t{1} << 30;  // zlib counts in 32 bits
    for (;;) {
        if (produced == out.size()) out.resize(out.size() * 2);
        // The pointers are set afresh from the two counters on each turn, since growing out may
        // move its storage.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + consumed));
        stream.avail_in = static_cast<uInt>(std::min(packed.size() - consumed, max_step));
        stream.next_out = reinterpret_cast<Bytef*>(&out[produced]);
        stream.avail_out = static_cast<uInt>(std::min(out.size() - produced, max_step));
        const uInt in_before = stream.avail_in;
        const uInt out_before = stream.avail_out;
        const int status = inflate(&stream, Z_NO_FLUSH);
        consumed += in_before - stream.avail_in;
        produced += out_before - stream.avail_out;
        if (status == Z_STREAM_END) {
            // With consumed at the very end, substr gives an empty string instead of throwing.
            const std::string rest = packed.substr(consumed, 2);
            if (consumed < packed.size() && has_gzip_magic(rest)) {
                // The next member's text is appended after the bytes produced so far.
                inflateReset(&stream);
                continue;
            }
            const bool only_padding = std::all_of(packed.begin() + static_cast<std::ptrdiff_t>(consumed),
                                                  packed.end(), [](char c) { return c == 0; });
            // z_stream has no destructor, so each way out of the loop calls inflateEnd first.
            inflateEnd(&stream);
            if (!only_padding) throw std::runtime_error("unexpected bytes after the end of the gzip data");
            out.resize(produced);
            return out;
        }
        if (status == Z_OK) continue;
        // A truncated member gets here one turn after its last bytes were taken: inflate has room
        // but no input. Empty input does so on the first turn.
        if (status == Z_BUF_ERROR && stream.avail_out != 0 && consumed == packed.size()) {
            inflateEnd(&stream);
            throw std::runtime_error("the gzip data ends early (truncated file?)");
        }
        if (status == Z_BUF_ERROR) continue;  // no room for output: the buffer grows
        const std::string reason = stream.msg != nullptr ? stream.msg : "unknown error";
        inflateEnd(&stream);
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        throw std::runtime_error("the gzip data is corrupt (" + reason + ")");
    }
}
