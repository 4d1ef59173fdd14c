// One gzip member through zlib's deflate.
#include "gzip_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace test_support {

std::string gzip_bytes(const std::string& bytes) {
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    out.resize(stream.total_out);
    return out;
}

std::string sized_gzip_member(const std::string& bytes) {
    const std::string plain = gzip_bytes(bytes);
    // The 10-byte header with FEXTRA, then XLEN 6 and the subfield B C,
    // length 2, the member's size - 1; the deflate data and trailer as they are.
    const size_t size = plain.size() + 8;
    if (size > 65536) throw std::runtime_error("a sized gzip member holds at most 64 KiB");
    std::string member = plain.substr(0, 10);
    member[3] = static_cast<char>(member[3] | 0x04);
    member += std::string("\x06\x00" "BC" "\x02\x00", 6);
    member += static_cast<char>((size - 1) & 0xff);
    member += static_cast<char>((size - 1) >> 8);
    return member + plain.substr(10);
}

std::string sized_gzip_members(const std::string& bytes, size_t piece) {
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += piece) out += sized_gzip_member(bytes.substr(at, piece));
    return out + sized_gzip_member("");
}

}  // namespace test_support
