// gzip members inflated by ISA-L's igzip (isal_inflate in gzip mode, which
// checks the header, the CRC-32 and the length). Its reasons are worded as
// zlib words the same faults, so a message does not depend on the build.
#include <isa-l/igzip_lib.h>

#include <stdexcept>
#include <string>

#include "member_inflater.h"

namespace {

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
        state_->crc_flag = ISAL_GZIP;
    }

    inflate_progress inflate(const unsigned char* in, size_t in_size, char* out, size_t out_size) override {
        inflate_state& s = *state_;
        s.next_in = const_cast<uint8_t*>(in);
        s.avail_in = static_cast<uint32_t>(in_size);
        s.next_out = reinterpret_cast<uint8_t*>(out);
        s.avail_out = static_cast<uint32_t>(out_size);
        const int status = isal_inflate(&s);
        inflate_progress progress;
        progress.consumed = in_size - s.avail_in;
        progress.produced = out_size - s.avail_out;
        if (status < 0) throw std::runtime_error(std::string("the gzip data is corrupt (") + reason(status) + ")");
        progress.member_end = s.block_state == ISAL_BLOCK_FINISH;
        return progress;
    }

private:
    std::unique_ptr<inflate_state> state_;  // about 80 KB of tables
};

}  // namespace

std::unique_ptr<member_inflater> make_isal_inflater() { return std::unique_ptr<member_inflater>(new isal_inflater); }
