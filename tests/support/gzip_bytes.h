// Compressing test input as gzip(1) does, so that every format can be fed
// to a reader compressed as well as plain.
#pragma once

#include <string>

namespace test_support {

// `bytes` as one gzip member (deflate at level 9, gzip header and trailer).
std::string gzip_bytes(const std::string& bytes);

// `bytes` as one gzip member whose header states the member's size, as
// bgzip writes every member (an extra field with the subfield "BC" holding
// the size - 1); `bytes` must compress to less than 64 KiB.
std::string sized_gzip_member(const std::string& bytes);

// `bytes` as bgzip lays it out: sized members of `piece` bytes of text
// each (the last one shorter), then an empty sized member.
std::string sized_gzip_members(const std::string& bytes, size_t piece);

}  // namespace test_support
