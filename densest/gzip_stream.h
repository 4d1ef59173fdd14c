// gzip data inflated as a stream: compressed bytes in, text out, a block
// at a time, so that neither is ever held whole. Members follow each other
// as gzip -d takes them (the text of `cat a.gz b.gz` is both texts), zero
// bytes after the last member are padding; anything else after it, data
// that ends inside a member, or data that is not deflate raises
// std::runtime_error with the reason.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class gzip_stream {
public:
    // `pull` fills up to `capacity` bytes of compressed input and returns
    // how many, 0 at its end.
    using pull_function = std::function<size_t(char* out, size_t capacity)>;
    explicit gzip_stream(pull_function pull);
    ~gzip_stream();
    gzip_stream(const gzip_stream&) = delete;
    gzip_stream& operator=(const gzip_stream&) = delete;

    // Fills `out` with up to `want` inflated bytes; fewer only at the end,
    // 0 once the data is over (and checked).
    size_t read(char* out, size_t want);

private:
    struct state;
    std::unique_ptr<state> state_;
};
