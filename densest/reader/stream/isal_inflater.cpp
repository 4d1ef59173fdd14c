// gzip members inflated by ISA-L's igzip: the header read here, the
// deflate data and the trailer (CRC-32 and length) by isal_inflate.
//
// The header is gathered whole before it is checked, because isal_inflate
// in its own gzip mode checks a header CRC (FHCRC) over the last piece of
// input only when the header comes in several (ISA-L 2.30). Reasons are
// worded as zlib words the same faults, so a message does not depend on
// the build.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "member_inflater.h"

namespace {

// Longer than any real header (a file name, a comment, extra fields of at
// most 64 KiB); bounds the memory of a name that never ends.
constexpr size_t max_header = size_t{1} << 20;

[[noreturn]] void fail_corrupt(const char* why) {
    throw std::runtime_error(std::string("the gzip data is corrupt (") + why + ")");
}

// The length of the gzip header (RFC 1952) at the start of `h`, or 0 while
// `h` holds only part of it; a bad header raises the fault.
size_t header_length(std::string_view h) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(h[k]); };
    // Each fixed byte is checked as soon as it is there, as zlib does, so
    // that a header cut short after a bad one fails for that byte.
    const size_t n = h.size();
    if ((n > 0 && byte(0) != 0x1f) || (n > 1 && byte(1) != 0x8b)) fail_corrupt("incorrect header check");
    if (n > 2 && byte(2) != 8) fail_corrupt("unknown compression method");
    if (n > 3 && (byte(3) & 0xe0) != 0) fail_corrupt("unknown header flags set");
    if (n < 10) return 0;
    const unsigned flags = byte(3);
    size_t at = 10;
    if ((flags & 0x04) != 0) {  // FEXTRA: a length, then the bytes
        if (h.size() < at + 2) return 0;
        at += 2 + (byte(at) | (size_t{byte(at + 1)} << 8));
        if (h.size() < at) return 0;
    }
    for (const unsigned text_field : {0x08u, 0x10u}) {  // FNAME, FCOMMENT: ended by a zero byte
        if ((flags & text_field) == 0) continue;
        const size_t zero = h.find('\0', at);
        if (zero == std::string_view::npos) return 0;
        at = zero + 1;
    }
    if ((flags & 0x02) != 0) {  // FHCRC: the low half of the CRC-32 of the header before it
        if (h.size() < at + 2) return 0;
        const uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(h.data()), at);
        if ((crc & 0xffff) != (byte(at) | (uint32_t{byte(at + 1)} << 8))) fail_corrupt("header crc mismatch");
        at += 2;
    }
    return at;
}

const char* reason(int status) {
    switch (status) {
        case ISAL_INVALID_BLOCK:
            return "invalid block type";
        case ISAL_INVALID_SYMBOL:
            return "invalid code";
        case ISAL_INVALID_LOOKBACK:
            return "invalid distance too far back";
        case ISAL_INVALID_WRAPPER:
            return "incorrect header check";
        case ISAL_UNSUPPORTED_METHOD:
            return "unknown compression method";
        case ISAL_INCORRECT_CHECKSUM:
            return "incorrect data check";
        default:
            return "unknown error";
    }
}

class isal_inflater final : public member_inflater {
public:
    isal_inflater() : state_(new inflate_state) { restart(); }

    void restart() override {
        isal_inflate_init(state_.get());  // also clears the checksum mode
        state_->crc_flag = ISAL_GZIP_NO_HDR_VER;  // raw deflate, then the trailer checked
        header_.clear();
        in_header_ = true;
    }

    inflate_progress inflate(const unsigned char* in, size_t in_size, char* out, size_t out_size) override {
        inflate_progress progress;
        if (in_header_) {
            // A header that lies whole in `in` (the usual case) is read
            // where it is; only one split across calls is gathered.
            const size_t held = header_.size();
            const std::string_view available(reinterpret_cast<const char*>(in), std::min(in_size, max_header - held));
            size_t length = held == 0 ? header_length(available) : 0;
            if (length == 0) {
                header_.append(available);
                length = header_length(header_);
            }
            if (length == 0) {
                if (header_.size() == max_header) fail_corrupt("header too long");
                progress.consumed = header_.size() - held;
                return progress;
            }
            in_header_ = false;
            progress.consumed = length - held;
            in += progress.consumed;
            in_size -= progress.consumed;
        }
        inflate_state& s = *state_;
        s.next_in = const_cast<uint8_t*>(in);
        s.avail_in = static_cast<uint32_t>(in_size);
        s.next_out = reinterpret_cast<uint8_t*>(out);
        s.avail_out = static_cast<uint32_t>(out_size);
        const int status = isal_inflate(&s);
        progress.consumed += in_size - s.avail_in;
        progress.produced = out_size - s.avail_out;
        if (status < 0) progress.fault = reason(status);
        progress.member_end = s.block_state == ISAL_BLOCK_FINISH;
        return progress;
    }

private:
    std::unique_ptr<inflate_state> state_;  // about 80 KB of tables
    std::string header_;                     // the current member's header, while it is read
    bool in_header_ = true;
};

}  // namespace

std::unique_ptr<member_inflater> make_isal_inflater() { return std::unique_ptr<member_inflater>(new isal_inflater); }
