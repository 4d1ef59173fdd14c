// The deflate engines behind gzip_stream: each inflates one gzip member
// (header, deflate data, trailer checked) from the bytes it is given, and
// can start again on the next member. gzip_stream does the rest (input
// buffering, the members in turn, padding, truncation), once for all.
#pragma once

#include <cstddef>
#include <memory>

#include "gzip_stream.h"

struct inflate_progress {
    size_t consumed = 0;           // input bytes taken
    size_t produced = 0;           // text bytes written, before a fault too
    bool member_end = false;       // the member's trailer was read and matched
    const char* fault = nullptr;   // why the data is corrupt, if it is
};

class member_inflater {
public:
    virtual ~member_inflater() = default;
    // Ready for a new member, starting at its header.
    virtual void restart() = 0;
    // Inflates from [in, in + in_size) into [out, out + out_size) (both at
    // most 2^30 bytes); on corrupt data, says why in `fault` (valid until
    // the next call), with the text written before it. At the end of a
    // member, the bytes after its trailer are not consumed.
    virtual inflate_progress inflate(const unsigned char* in, size_t in_size, char* out, size_t out_size) = 0;
};

// Each is defined only when its library was found at configure time.
std::unique_ptr<member_inflater> make_zlib_inflater();
std::unique_ptr<member_inflater> make_isal_inflater();
// The inflater of `kind`, which must be built in.
std::unique_ptr<member_inflater> make_member_inflater(inflater_kind kind);
