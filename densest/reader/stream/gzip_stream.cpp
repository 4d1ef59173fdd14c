// Streamed gzip inflation: the members in turn, the padding after them and
// the faults, around one member_inflater (zlib or ISA-L).
//
// Truncation is told by progress: an inflater that takes no input and gives
// no text, once the input is over, is inside a member that never ends.
#include "gzip_stream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "member_inflater.h"

namespace {
constexpr size_t input_block = size_t{1} << 20;
constexpr size_t max_step = size_t{1} << 30;  // both libraries count in 32 bits
}  // namespace

std::unique_ptr<member_inflater> make_member_inflater(inflater_kind kind) {
#ifdef DSG_HAVE_ISAL
    if (kind == inflater_kind::isal) return make_isal_inflater();
#endif
#ifdef DSG_HAVE_ZLIB
    if (kind == inflater_kind::zlib) return make_zlib_inflater();
#endif
    throw std::logic_error(std::string("the ") + inflater_name(kind) + " inflater is not built in");
}

const std::vector<inflater_kind>& built_inflaters() {
    static const std::vector<inflater_kind> kinds = {
#ifdef DSG_HAVE_ISAL
        inflater_kind::isal,
#endif
#ifdef DSG_HAVE_ZLIB
        inflater_kind::zlib,
#endif
    };
    return kinds;
}

const char* inflater_name(inflater_kind kind) { return kind == inflater_kind::isal ? "ISA-L" : "zlib"; }

struct gzip_stream::state {
    pull_function pull;
    std::unique_ptr<member_inflater> inflater;
    std::unique_ptr<unsigned char[]> input{new unsigned char[input_block]};
    size_t begin = 0;  // the unread compressed bytes are [begin, end)
    size_t end = 0;
    bool input_ended = false;
    bool done = false;
    bool member_ended = false;  // the bytes start after a member, not yet looked at
    std::exception_ptr fault;  // raised by the next read

    size_t held() const { return end - begin; }

    // Tops the compressed bytes up to at least `wanted` (fewer only at the
    // end of the input), keeping the unread ones.
    void refill(size_t wanted) {
        wanted = std::min(wanted, input_block);
        if (held() >= wanted || input_ended) return;
        std::memmove(input.get(), input.get() + begin, held());
        end = held();
        begin = 0;
        while (end < wanted && !input_ended) {
            const size_t got = pull(reinterpret_cast<char*>(input.get()) + end, input_block - end);
            if (got == 0) input_ended = true;
            end += got;
        }
    }

    // After the end of a member: another member, or zero padding to the end.
    void after_member() {
        refill(2);
        const unsigned char* next = input.get() + begin;
        if (held() >= 2 && next[0] == 0x1f && next[1] == 0x8b) {
            inflater->restart();
            return;
        }
        for (;;) {
            if (!std::all_of(next, next + held(), [](unsigned char c) { return c == 0; }))
                throw std::runtime_error("unexpected bytes after the end of the gzip data");
            begin = end;
            if (input_ended) break;
            refill(1);
            next = input.get() + begin;
        }
        done = true;
    }

    // Inflates into [out, out + want) until it is full or the data is over.
    void inflate_into(char* out, size_t want, size_t& produced) {
        if (member_ended) {
            member_ended = false;
            after_member();
        }
        while (produced < want && !done) {
            refill(1);
            const inflate_progress step = inflater->inflate(input.get() + begin, held(), out + produced,
                                                            std::min(want - produced, max_step));
            begin += step.consumed;
            produced += step.produced;
            if (step.fault != nullptr) throw std::runtime_error(std::string("the gzip data is corrupt (") + step.fault + ")");
            if (step.member_end) {
                after_member();
            } else if (step.consumed == 0 && step.produced == 0) {
                if (input_ended) throw std::runtime_error("the gzip data ends early (truncated file?)");
                if (held() == input_block) throw std::runtime_error("the gzip data is corrupt (no progress)");
                refill(held() + 1);  // it needs more bytes at once than are held
            }
        }
    }
};

gzip_stream::gzip_stream(pull_function pull, inflater_kind kind, stream_start start) : state_(new state) {
    state_->pull = std::move(pull);
    state_->inflater = make_member_inflater(kind);
    state_->member_ended = start == stream_start::after_a_member;
}

gzip_stream::~gzip_stream() = default;

size_t gzip_stream::read(char* out, size_t want) {
    state& s = *state_;
    if (s.fault) std::rethrow_exception(s.fault);
    size_t produced = 0;
    try {
        s.inflate_into(out, want, produced);
    } catch (...) {
        if (produced == 0) throw;
        s.fault = std::current_exception();
    }
    return produced;
}
