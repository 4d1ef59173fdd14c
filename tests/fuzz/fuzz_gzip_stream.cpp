// libFuzzer target: arbitrary bytes through the streamed gzip reader with
// each of its inflaters, ISA-L's igzip (the default where it is built) and
// zlib, which must agree: the same text when the data is taken, and
// otherwise a fault of the same kind (the same message for bytes after the
// end; for data that is corrupt or ends early, either of those two, whatever
// the reason each library gives: zlib checks a trailer's CRC before its
// length is there, ISA-L reads the trailer whole, so a member cut inside a
// trailer whose CRC is wrong is corrupt to one and cut short to the
// other), the text delivered before it by each a prefix of the other's.
//
// The first byte sets the size of the compressed pieces the reader is
// given (its six low bits + 1; bit 6: all at once), the second the size of
// the reads (the same way, in units of 61 bytes). The rest is the data.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gzip_stream.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

struct outcome {
    std::string text;
    std::string error;
};

outcome inflate_with(inflater_kind kind, const std::string& packed, size_t piece, size_t read_size) {
    outcome got;
    size_t used = 0;
    gzip_stream stream(
        [&](char* out, size_t capacity) {
            const size_t n = std::min({capacity, piece, packed.size() - used});
            std::copy(packed.data() + used, packed.data() + used + n, out);
            used += n;
            return n;
        },
        kind);
    std::vector<char> block(read_size);
    try {
        while (const size_t n = stream.read(block.data(), read_size)) {
            got.text.append(block.data(), n);
            if (got.text.size() > (size_t{64} << 20)) return outcome{};  // a bomb: not the point here
        }
    } catch (const std::exception& error) {
        got.error = error.what();
    }
    return got;
}

bool bad_data(const std::string& error) {
    return error.rfind("the gzip data is corrupt (", 0) == 0 || error == "the gzip data ends early (truncated file?)";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return -1;
    const size_t piece = (data[0] & 0x40) != 0 ? size : (data[0] & 0x3f) + 1;
    const size_t read_size = (data[1] & 0x40) != 0 ? (size_t{1} << 20) : 61 * ((data[1] & 0x3f) + 1);
    const std::string packed(reinterpret_cast<const char*>(data + 2), size - 2);
    if (built_inflaters().size() < 2) return -1;
    const outcome first = inflate_with(built_inflaters()[0], packed, piece, read_size);
    const outcome second = inflate_with(built_inflaters()[1], packed, piece, read_size);
    if (first.error.empty() || second.error.empty()) {
        check(first.error == second.error);
        check(first.text == second.text);
        return 0;
    }
    check(first.error == second.error || (bad_data(first.error) && bad_data(second.error)));
    const size_t common = std::min(first.text.size(), second.text.size());
    check(first.text.compare(0, common, second.text, 0, common) == 0);
    return 0;
}
