// gzip members inflated by zlib (inflate in gzip mode, which checks the
// header, the CRC-32 and the length).
#include <zlib.h>

#include <new>
#include <stdexcept>

#include "member_inflater.h"

namespace {

// Keeps one z_stream across members: inflate points it at the caller's buffers for a single zlib
// call and reports how far it got, and restart resets it for the next header without allocating it
// anew.
class zlib_inflater final : public member_inflater {
public:
    zlib_inflater() {
        // 15 allows deflate's full 32 KiB window; the added 16 makes zlib accept only a gzip
        // wrapper.
        if (inflateInit2(&zs_, 15 + 16) != Z_OK) throw std::bad_alloc();
    }
    ~zlib_inflater() override { inflateEnd(&zs_); }
    zlib_inflater(const zlib_inflater&) = delete;
    zlib_inflater& operator=(const zlib_inflater&) = delete;

    void restart() override {
        if (inflateReset(&zs_) != Z_OK) throw std::runtime_error("the gzip data is corrupt (reset failed)");
    }

    inflate_progress inflate(const unsigned char* in, size_t in_size, char* out, size_t out_size) override {
        zs_.next_in = const_cast<Bytef*>(in);
        zs_.avail_in = static_cast<uInt>(in_size);
        zs_.next_out = reinterpret_cast<Bytef*>(out);
        zs_.avail_out = static_cast<uInt>(out_size);
        const int status = ::inflate(&zs_, Z_NO_FLUSH);
        inflate_progress progress;
        // zlib counts avail_in down as it reads: 100 bytes given and 30 left means 70 consumed.
        progress.consumed = in_size - zs_.avail_in;
        progress.produced = out_size - zs_.avail_out;
        progress.member_end = status == Z_STREAM_END;
        // Z_BUF_ERROR only says that no progress was possible.
        if (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) return progress;
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        progress.fault = zs_.msg != nullptr ? zs_.msg : "unknown error";
        return progress;
    }

private:
    // Zeroed because inflateInit2 reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream zs_{};
};

}  // namespace

std::unique_ptr<member_inflater> make_zlib_inflater() { return std::unique_ptr<member_inflater>(new zlib_inflater); }
