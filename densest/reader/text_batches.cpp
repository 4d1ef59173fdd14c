// Batches of whole lines and their blocks.
#include "text_batches.h"

#include <algorithm>
#include <cstring>

#include "text_fields.h"

namespace {
constexpr size_t first_batch_bytes = size_t{64} << 10;
constexpr size_t padding = 16;  // zero bytes after the data, for readers that look one byte ahead

// The byte after the last line break of [begin, end), or nullptr. A CR
// that ends the bytes held may be the first half of a CRLF pair whose LF
// is still to be read, so it is no break yet.
const char* after_last_line_break(const char* begin, const char* end) {
    for (const char* p = end; p != begin; --p)
        if (p[-1] == '\n' || (p[-1] == '\r' && p != end)) return p;
    return nullptr;
}
}  // namespace

text_batches::text_batches(input_source& source, size_t batch_bytes, int threads)
    : source_(source), batch_bytes_(std::max<size_t>(batch_bytes, 1)), threads_(threads) {}

void text_batches::fill_more(size_t want) {
    if (size_ + want + padding > capacity_) {
        // Room for the rest of a line besides the batch, so that the usual
        // short rest fits the first buffer; a longer line doubles it.
        const size_t capacity = capacity_ == 0 ? want + want / 16 + padding : std::max(size_ + want + padding, 2 * capacity_);
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (size_ > 0) std::memcpy(bigger.get(), buffer_.get(), size_);
        buffer_ = std::move(bigger);
        capacity_ = capacity;
    }
    const size_t got = source_.read(buffer_.get() + size_, want, threads_);
    size_ += got;
    std::memset(buffer_.get() + size_, 0, padding);
    if (got < want) input_over_ = true;
}

std::string_view text_batches::peek_after_byte_order_mark() {
    if (!started_) {
        started_ = true;
        fill_more(std::max(batch_bytes_, first_batch_bytes));
        if (std::string_view(buffer_.get(), size_).substr(0, byte_order_mark.size()) == byte_order_mark) {
            std::memmove(buffer_.get(), buffer_.get() + byte_order_mark.size(), size_ - byte_order_mark.size());
            size_ -= byte_order_mark.size();
            std::memset(buffer_.get() + size_, 0, padding);
        }
    }
    return std::string_view(buffer_.get(), size_);
}

bool text_batches::next(text_span& batch) {
    // The rest of the last batch's final line moves to the front.
    if (consumed_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + consumed_, size_ - consumed_);
        size_ -= consumed_;
        consumed_ = 0;
    }
    if (!started_) peek_after_byte_order_mark();
    else if (!input_over_) fill_more(batch_bytes_);
    const char* cut = after_last_line_break(buffer_.get(), buffer_.get() + size_);
    while (cut == nullptr && !input_over_) {
        fill_more(std::max(batch_bytes_, size_));  // one line longer than a batch: grow
        cut = after_last_line_break(buffer_.get(), buffer_.get() + size_);
    }
    consumed_ = input_over_ ? size_ : static_cast<size_t>(cut - buffer_.get());
    if (consumed_ == 0) {
        // Over: the buffer goes before the graph is built.
        buffer_.reset();
        capacity_ = 0;
        size_ = 0;
        return false;
    }
    batch = {buffer_.get(), buffer_.get() + consumed_};
    return true;
}

std::vector<text_span> split_blocks(const char* begin, const char* end, size_t block_bytes) {
    std::vector<text_span> blocks;
    block_bytes = std::max<size_t>(block_bytes, 1);
    const char* start = begin;
    while (start < end) {
        const char* stop = end;
        if (static_cast<size_t>(end - start) > block_bytes) {
            // A CR just before `from` with an LF at it: the LF is found,
            // and the pair stays whole.
            stop = after_line_break(find_line_break(start + block_bytes - 1, end), end);
        }
        blocks.push_back({start, stop});
        start = stop;
    }
    return blocks;
}
