// Compressing test input as gzip(1) does, so that every format can be fed
// to a reader compressed as well as plain.
#pragma once

#include <string>

namespace test_support {

// `bytes` as one gzip member (deflate at level 9, gzip header and trailer).
std::string gzip_bytes(const std::string& bytes);

}  // namespace test_support
