// The text of the input in batches of whole lines, and each batch in
// blocks of whole lines that threads parse at the same time.
//
// A batch ends after its last line break (text_fields.h: an LF, a CR or a
// CRLF pair, never cut between its CR and LF); the bytes after it (the
// start of a line) begin the next batch, so no line is ever cut. Only the last
// batch of the input may end without a line break. A line longer than a
// batch makes the batch grow until it holds the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "input_bytes.h"

struct text_span {
    const char* begin;
    const char* end;
};

class text_batches {
public:
    // Batches of about `batch_bytes`; the first one is at least 64 KiB, so
    // that what tells the formats apart is in it.
    text_batches(input_source& source, size_t batch_bytes, int threads);

    // The start of the text (at least its first 64 KiB, when it has them),
    // without a UTF-8 byte-order mark, which is dropped. Before next().
    std::string_view peek_after_byte_order_mark();

    // The next batch; false once the input is over. The batch stays valid
    // until the next call.
    bool next(text_span& batch);

private:
    void fill_more(size_t want);

    input_source& source_;
    size_t batch_bytes_;
    int threads_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t size_ = 0;      // bytes held
    size_t consumed_ = 0;  // bytes handed out in the last batch
    bool input_over_ = false;
    bool started_ = false;
};

// Cuts [begin, end) (whole lines) into blocks of about `block_bytes`, each
// ending after a line break (the last one at `end`).
std::vector<text_span> split_blocks(const char* begin, const char* end, size_t block_bytes);
