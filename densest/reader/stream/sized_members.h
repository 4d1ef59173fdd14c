// gzip files whose members state their own compressed size in the header
// (the "BC" extra field that bgzip writes in every member), inflated on
// all threads: the sizes tell where each member starts without inflating
// the ones before it, and each member's trailer tells its text's length,
// so members are inflated straight into their places in the text, each
// taken by whichever thread is free.
//
// The text and the faults are those of gzip_stream over the same bytes. A
// member that does not inflate to exactly what its header and trailer say
// (corrupt data, a wrong CRC, a size that is not its own), one that states
// no size or more than 4 MiB of text, and whatever follows the last sized
// member (another member, padding, stray bytes, the end inside a member)
// are read by a gzip_stream from that member on, which reads them as the
// stream over the whole file would, every member before them being whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "gzip_stream.h"

class member_inflater;

class sized_members {
public:
    // Reads up to `want` bytes at `offset` (fewer only at the end of the
    // file); safe to call from several threads at once.
    using read_at_function = std::function<size_t(char* out, size_t want, uint64_t offset)>;

    // Whether the member starting `head` (the first `size` bytes of the
    // file) states its size.
    static bool states_size(const unsigned char* head, size_t size);

    sized_members(read_at_function read_at, uint64_t file_size, inflater_kind kind = built_inflaters().front());
    ~sized_members();
    sized_members(const sized_members&) = delete;
    sized_members& operator=(const sized_members&) = delete;

    // The next `want` bytes of text, inflated on up to `threads` threads;
    // fewer only at the end of the data (then 0). A fault is raised by this
    // read (its bytes dropped) and by every read after, as inflate_ahead
    // raises it.
    size_t read(char* out, size_t want, int threads);

private:
    struct member {
        size_t at = 0;        // in the window
        size_t size = 0;      // compressed, header and trailer included
        size_t text = 0;      // its text's length, as its trailer says
        size_t text_at = 0;   // where its text goes, from the start of this read
    };

    size_t read_sized(char* out, size_t want, int threads);
    size_t read_serial(char* out, size_t want);
    // The whole sized members from next_ on, up to the one whose text
    // reaches `text_wanted`; none when the next one is not whole in the
    // window or states no size.
    void plan(size_t text_wanted);
    // Keeps the window's bytes from next_ on (less than a member) and reads
    // about `wanted` more after them, so that one refill serves a read;
    // false when the file has no more.
    bool refill(size_t wanted, int threads);
    void fall_back();

    read_at_function read_at_;
    uint64_t file_size_;
    inflater_kind kind_;
    std::vector<std::unique_ptr<member_inflater>> inflaters_;  // one a thread

    std::vector<unsigned char> window_;  // compressed bytes from window_offset_
    size_t window_size_ = 0;
    uint64_t window_offset_ = 0;
    uint64_t next_ = 0;  // the file offset of the next member to inflate
    uint64_t compressed_seen_ = 0;  // of the members inflated so far
    uint64_t text_seen_ = 0;

    std::vector<member> planned_;
    std::vector<char> whole_;  // of each planned member: it inflated to what it said
    std::vector<char> carry_;  // a member's text beyond the last read
    size_t carry_used_ = 0;

    std::unique_ptr<gzip_stream> serial_;  // once the members are no longer sized
    std::exception_ptr fault_;
};
