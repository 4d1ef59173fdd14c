// gzip data inflated as a stream: compressed bytes in, text out, a block
// at a time, so that neither is ever held whole. Members follow each other
// as gzip -d takes them (the text of `cat a.gz b.gz` is both texts), zero
// bytes after the last member are padding; anything else after it, data
// that ends inside a member, or data that is not deflate raises
// std::runtime_error with the reason.
//
// Two inflaters may be built in: ISA-L's igzip (libisal-dev), the faster
// one (bench/README.md, "Reading"), and zlib; each is optional at
// configure time, and the fastest one built is the default.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

enum class inflater_kind { isal, zlib };

// Where the bytes a gzip_stream is given start: at a member's header, or
// right after a member's end, where another member or the padding follows
// (the bytes may then also be none).
enum class stream_start { at_a_member, after_a_member };

// The inflaters this build holds, the default (fastest) first.
const std::vector<inflater_kind>& built_inflaters();
const char* inflater_name(inflater_kind kind);

class gzip_stream {
public:
    // `pull` fills up to `capacity` bytes of compressed input and returns
    // how many, 0 at its end; what it throws goes through read.
    using pull_function = std::function<size_t(char* out, size_t capacity)>;
    explicit gzip_stream(pull_function pull, inflater_kind kind = built_inflaters().front(),
                         stream_start start = stream_start::at_a_member);
    ~gzip_stream();
    gzip_stream(const gzip_stream&) = delete;
    gzip_stream& operator=(const gzip_stream&) = delete;

    // Fills `out` with up to `want` inflated bytes and returns how many:
    // fewer only at the end of the data (then 0 once it is over, and
    // checked) or when a fault comes after some of them, which the next
    // call raises. So every byte before a fault is delivered first.
    size_t read(char* out, size_t want);

private:
    struct state;
    std::unique_ptr<state> state_;
};
