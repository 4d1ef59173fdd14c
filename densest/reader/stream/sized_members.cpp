// Members that state their size, inflated on all threads; gzip_stream for
// the rest.
#include "sized_members.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "member_inflater.h"
#include "parallel_failure.h"
#include "parallel_steps.h"

namespace {

constexpr size_t max_member_text = size_t{4} << 20;
// A header with the largest extra field and the largest member it can
// state fit in this much; a window holding less of a member than this
// after its start may just not hold all of it yet.
constexpr size_t max_member_reach = size_t{1} << 18;
constexpr size_t min_window = size_t{1} << 20;
constexpr size_t read_piece = size_t{1} << 20;

uint32_t little_endian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) value = (value << 8) | p[k];
    return value;
}

// The size a member starting at `head` states in its "BC" extra subfield,
// or 0 when the bytes held are no such header (or not all of it).
size_t stated_size(const unsigned char* head, size_t held) {
    if (held < 12 || head[0] != 0x1f || head[1] != 0x8b || head[2] != 8) return 0;
    const unsigned char flags = head[3];
    if ((flags & 0x04) == 0 || (flags & 0xe0) != 0) return 0;  // no extra field, or reserved flags
    const size_t extra_end = 12 + little_endian(head + 10, 2);
    if (extra_end > held) return 0;
    for (size_t at = 12; at + 4 <= extra_end;) {
        const size_t length = little_endian(head + at + 2, 2);
        if (head[at] == 'B' && head[at + 1] == 'C' && length == 2 && at + 6 <= extra_end) {
            const size_t size = size_t{little_endian(head + at + 4, 2)} + 1;
            return size >= extra_end + 8 ? size : 0;  // room for the header and the trailer
        }
        at += 4 + length;
    }
    return 0;
}

// Inflates the member [in, in + size) into [out, out + text): whether it
// is one whole member whose text is exactly that long (its trailer
// checked by the inflater).
bool inflate_member(member_inflater& inflater, const unsigned char* in, size_t size, char* out, size_t text) {
    inflater.restart();
    size_t used = 0;
    size_t made = 0;
    char spare = 0;  // where any text beyond `text` would go
    for (;;) {
        const bool full = made == text;
        const inflate_progress step =
            inflater.inflate(in + used, size - used, full ? &spare : out + made, full ? 1 : text - made);
        used += step.consumed;
        if (step.fault != nullptr || (full && step.produced > 0)) return false;
        made += step.produced;
        if (step.member_end) return used == size && made == text;
        if (step.consumed == 0 && step.produced == 0) return false;  // it goes on past its stated end
    }
}

}  // namespace

bool sized_members::states_size(const unsigned char* head, size_t size) { return stated_size(head, size) != 0; }

sized_members::sized_members(read_at_function read_at, uint64_t file_size, inflater_kind kind)
    : read_at_(std::move(read_at)), file_size_(file_size), kind_(kind) {}

sized_members::~sized_members() = default;

size_t sized_members::read(char* out, size_t want, int threads) {
    if (fault_) std::rethrow_exception(fault_);
    try {
        return serial_ ? read_serial(out, want) : read_sized(out, want, threads);
    } catch (...) {
        fault_ = std::current_exception();
        throw;
    }
}

size_t sized_members::read_serial(char* out, size_t want) {
    size_t done = 0;
    while (done < want) {
        const size_t got = serial_->read(out + done, want - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

void sized_members::fall_back() {
    const stream_start start = next_ == 0 ? stream_start::at_a_member : stream_start::after_a_member;
    auto offset = std::make_shared<uint64_t>(next_);
    serial_.reset(new gzip_stream(
        [this, offset](char* out, size_t capacity) {
            const size_t got = read_at_(out, capacity, *offset);
            *offset += got;
            return got;
        },
        kind_, start));
    std::vector<unsigned char>().swap(window_);
    window_size_ = 0;
}

void sized_members::plan(size_t text_wanted) {
    planned_.clear();
    size_t at = static_cast<size_t>(next_ - window_offset_);
    size_t text = 0;
    while (text < text_wanted) {
        const size_t size = stated_size(window_.data() + at, window_size_ - at);
        if (size == 0 || size > window_size_ - at) break;
        const size_t length = little_endian(window_.data() + at + size - 4, 4);
        if (length > max_member_text) break;
        planned_.push_back({at, size, length, text});
        text += length;
        at += size;
    }
}

bool sized_members::refill(size_t wanted, int threads) {
    const size_t kept = window_size_ - static_cast<size_t>(next_ - window_offset_);
    if (kept > 0) std::memmove(window_.data(), window_.data() + (window_size_ - kept), kept);
    window_offset_ = next_;
    window_size_ = kept;
    const uint64_t from = window_offset_ + kept;
    const size_t more = static_cast<size_t>(std::min<uint64_t>(file_size_ - std::min(file_size_, from),
                                                               std::max(min_window, wanted)));
    if (more == 0) return false;
    if (window_.size() < kept + more) window_.resize(kept + more);
    // Pieces taken by whichever thread is free; a short piece means the
    // file ended early (it changed, which its reader tells).
    const size_t pieces = (more + read_piece - 1) / read_piece;
    std::vector<size_t> got(pieces, 0);
    parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(pieces, 1, threads)) schedule(dynamic, 1)
    for (size_t k = 0; k < pieces; ++k) {
        failure.run([&] {
            const size_t length = std::min(read_piece, more - k * read_piece);
            got[k] = read_at_(reinterpret_cast<char*>(window_.data() + kept + k * read_piece), length,
                              from + k * read_piece);
        });
    }
    failure.rethrow();
    for (size_t k = 0; k < pieces; ++k) {
        window_size_ += got[k];
        if (got[k] < std::min(read_piece, more - k * read_piece)) break;
    }
    return window_size_ > kept;
}

size_t sized_members::read_sized(char* out, size_t want, int threads) {
    size_t done = 0;
    while (done < want) {
        if (carry_used_ < carry_.size()) {
            const size_t n = std::min(want - done, carry_.size() - carry_used_);
            std::memcpy(out + done, carry_.data() + carry_used_, n);
            carry_used_ += n;
            done += n;
            continue;
        }
        // One refill and one region of work a read, as a rule: the window
        // is topped up first when it holds less than the rest of this read
        // takes at the compression seen so far.
        const size_t held_now = window_size_ - static_cast<size_t>(next_ - window_offset_);
        if (text_seen_ > 0 && next_ + held_now < file_size_) {
            const double ratio = static_cast<double>(compressed_seen_) / static_cast<double>(text_seen_);
            const size_t needed = static_cast<size_t>(ratio * static_cast<double>(want - done)) + max_member_reach;
            if (held_now < needed) refill(needed - held_now, threads);
        }
        plan(want - done);
        if (planned_.empty()) {
            if (next_ == file_size_) break;  // the end, right after a member
            const size_t held = window_size_ - static_cast<size_t>(next_ - window_offset_);
            if (held < max_member_reach && refill(want - done, threads)) continue;
            fall_back();
            return done + read_serial(out + done, want - done);
        }
        // The last member may reach past this read: its text goes to the
        // carry, and what fits is copied out.
        const member& last = planned_.back();
        const bool crossing = last.text_at + last.text > want - done;
        if (crossing) {
            carry_.resize(last.text);
            carry_used_ = 0;
        }
        const int team = threads_for_work(planned_.size(), 1, threads);
        while (inflaters_.size() < static_cast<size_t>(team)) inflaters_.push_back(make_member_inflater(kind_));
        whole_.assign(planned_.size(), 0);
        parallel_failure failure;
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
        for (size_t k = 0; k < planned_.size(); ++k) {
            failure.run([&] {
                const member& m = planned_[k];
                char* to = crossing && k + 1 == planned_.size() ? carry_.data() : out + done + m.text_at;
                whole_[k] = inflate_member(*inflaters_[static_cast<size_t>(omp_get_thread_num())],
                                           window_.data() + m.at, m.size, to, m.text)
                                ? 1
                                : 0;
            });
        }
        failure.rethrow();
        const size_t bad = static_cast<size_t>(std::find(whole_.begin(), whole_.end(), 0) - whole_.begin());
        if (bad < planned_.size()) {
            // The members before it are in place; the stream reads on from it.
            done += planned_[bad].text_at;
            next_ = window_offset_ + planned_[bad].at;
            carry_.clear();
            carry_used_ = 0;
            fall_back();
            return done + read_serial(out + done, want - done);
        }
        next_ = window_offset_ + last.at + last.size;
        compressed_seen_ += last.at + last.size - planned_.front().at;
        text_seen_ += last.text_at + last.text;
        if (crossing) {
            const size_t n = want - done - last.text_at;
            std::memcpy(out + done + last.text_at, carry_.data(), n);
            carry_used_ = n;
            done = want;
        } else {
            done += last.text_at + last.text;
            carry_.clear();
            carry_used_ = 0;
        }
    }
    return done;
}
