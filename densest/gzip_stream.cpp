// Streamed gzip inflation with zlib.
//
// zlib inflates at a few hundred MB/s on one core here; the text it gives
// is parsed on the other cores batch by batch, so inflation sets the pace
// of a compressed input (bench/README.md has the figures).
#include "gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {
constexpr size_t input_block = size_t{1} << 20;
constexpr size_t max_step = size_t{1} << 30;  // zlib counts in 32 bits
}  // namespace

struct gzip_stream::state {
    pull_function pull;
    z_stream zs{};
    std::unique_ptr<char[]> input{new char[input_block]};
    bool input_ended = false;
    bool done = false;

    ~state() { inflateEnd(&zs); }

    // Tops the compressed bytes up to at least `wanted` (fewer only at the
    // end of the input), keeping the unread ones.
    void refill(size_t wanted) {
        while (zs.avail_in < wanted && !input_ended) {
            if (zs.avail_in > 0) std::memmove(input.get(), zs.next_in, zs.avail_in);
            zs.next_in = reinterpret_cast<Bytef*>(input.get());
            const size_t got = pull(input.get() + zs.avail_in, input_block - zs.avail_in);
            if (got == 0) input_ended = true;
            zs.avail_in += static_cast<uInt>(got);
        }
    }

    // After the end of a member: another member, or zero padding to the end.
    void after_member() {
        refill(2);
        const unsigned char* next = zs.next_in;
        if (zs.avail_in >= 2 && next[0] == 0x1f && next[1] == 0x8b) {
            if (inflateReset(&zs) != Z_OK) throw std::runtime_error("the gzip data is corrupt (reset failed)");
            return;
        }
        for (;;) {
            if (!std::all_of(zs.next_in, zs.next_in + zs.avail_in, [](Bytef c) { return c == 0; }))
                throw std::runtime_error("unexpected bytes after the end of the gzip data");
            zs.avail_in = 0;
            if (input_ended) break;
            refill(1);
        }
        done = true;
    }
};

gzip_stream::gzip_stream(pull_function pull) : state_(new state) {
    state_->pull = std::move(pull);
    if (inflateInit2(&state_->zs, 15 + 16) != Z_OK) throw std::bad_alloc();
}

gzip_stream::~gzip_stream() = default;

size_t gzip_stream::read(char* out, size_t want) {
    state& s = *state_;
    size_t produced = 0;
    while (produced < want && !s.done) {
        if (s.zs.avail_in == 0) s.refill(1);
        s.zs.next_out = reinterpret_cast<Bytef*>(out + produced);
        s.zs.avail_out = static_cast<uInt>(std::min(want - produced, max_step));
        const uInt out_before = s.zs.avail_out;
        const int status = inflate(&s.zs, Z_NO_FLUSH);
        produced += out_before - s.zs.avail_out;
        if (status == Z_STREAM_END) {
            s.after_member();
        } else if (status == Z_OK || status == Z_BUF_ERROR) {
            // All input taken and room left for output, but the member goes
            // on: the data stopped inside it.
            if (s.zs.avail_in == 0 && s.input_ended && s.zs.avail_out > 0)
                throw std::runtime_error("the gzip data ends early (truncated file?)");
        } else if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else {
            throw std::runtime_error(std::string("the gzip data is corrupt (") +
                                     (s.zs.msg != nullptr ? s.zs.msg : "unknown error") + ")");
        }
    }
    return produced;
}
