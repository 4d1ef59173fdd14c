// libFuzzer target: arbitrary bytes through densest's format reader, in
// every format and label mode, plain and gzip-compressed, on several
// threads with tiny blocks, from a memory file or a pipe.
//
// The first byte picks the format (its three low bits: auto, native,
// edgelist, mtx, bin32, snap; 6 and 7 are auto), the labels (bits 3 and 4: auto,
// numeric, string), whether the compressed copy is one gzip member or two
// and, besides, members that state their sizes as bgzip writes them
// (inflated on threads) (bit 5) and whether the input comes through a
// pipe (bit 6); the second
// byte the block size (1 to 64 bytes, its six low bits) and the threads (1
// to 4, its two high bits). With bit 7 of the first byte, a third byte
// gives the edge list's delimiter (its three low bits: auto, blank, comma,
// tab, semicolon; 5 to 7 are auto) and header (bits 3 and 4: auto, yes,
// no, auto), and whether the input is weighted (bit 5; bin32 then is
// bin32w, and the native format has its lines "u v w") with an edge list's
// weight in its third field or (bit 6) its fourth. The rest is the input.
//
// Each input is read by the parallel reader and by the straightforward
// serial reader the tests use as the model of the README's rules
// (tests/densest/serial_reader.h): both must end the same way, with the
// same graph, names, counts and weights or the same message. The parallel reading
// must also hold what the README promises of every graph (ascending lists
// without self-loops or repeats, each edge in both lists, records == m +
// self-loops + repeated pairs), and every message must be one line of
// printable text. The input is read again compressed (unless it is gzip
// data already, or bin32, which is never inflated): the same outcome,
// gzip aside. A small input without a CR is read again with each of its
// line breaks made a lone CR and a CRLF pair: the same outcome, since every
// format ends a line at either. Any disagreement or broken invariant traps.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "gzip_bytes.h"
#include "input_bytes.h"
#include "input_formats.h"
#include "serial_reader.h"

namespace {

using fuzz_checks::check;
using serial_reference::reading;

void check_invariants(const reading& r) {
    if (!r.error.empty()) {
        fuzz_checks::check_message_text(r.error);
        return;
    }
    check(r.n >= 1 && static_cast<int64_t>(r.lists.size()) == r.n && static_cast<int64_t>(r.vertices.size()) == r.n);
    int64_t entries = 0;
    for (int64_t u = 0; u < r.n; ++u) {
        const std::vector<int32_t>& list = r.lists[static_cast<size_t>(u)];
        entries += static_cast<int64_t>(list.size());
        for (size_t k = 0; k < list.size(); ++k) {
            const int32_t v = list[k];
            check(v >= 0 && v < r.n && v != u);
            check(k == 0 || list[k - 1] < v);
            const std::vector<int32_t>& back = r.lists[static_cast<size_t>(v)];
            check(std::binary_search(back.begin(), back.end(), static_cast<int32_t>(u)));
        }
    }
    check(entries == 2 * r.m);
    // Weighted: both entries of an edge weigh the same.
    if (!r.list_weights.empty()) {
        check(r.list_weights.size() == r.lists.size() && r.vertex_weights.size() == r.lists.size());
        for (size_t u = 0; u < r.lists.size(); ++u) {
            check(r.list_weights[u].size() == r.lists[u].size());
            for (size_t k = 0; k < r.lists[u].size(); ++k) {
                const std::vector<int32_t>& back = r.lists[static_cast<size_t>(r.lists[u][k])];
                const size_t j = static_cast<size_t>(
                    std::lower_bound(back.begin(), back.end(), static_cast<int32_t>(u)) - back.begin());
                check(r.list_weights[static_cast<size_t>(r.lists[u][k])][j] == r.list_weights[u][k]);
            }
        }
    }
    check(r.records == r.m + r.self_loops + r.repeated_pairs);
    std::vector<std::string> names = r.vertices;
    std::sort(names.begin(), names.end());
    check(std::adjacent_find(names.begin(), names.end()) == names.end());
}

// Inputs whose declared sizes would take the reader past the fuzzer's
// memory limit: a native header above the fuzz limit. (A bin32 id far
// above the records is numbered, never a vertex count.)
bool too_large(const std::string& text, input_format format) {
    if (format == input_format::bin32 || format == input_format::bin32w) return false;
    size_t start = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    return fuzz_checks::header_too_large(reinterpret_cast<const uint8_t*>(text.data() + start), text.size() - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return -1;
    static const input_format formats[] = {input_format::automatic, input_format::native,   input_format::edge_list,
                                           input_format::matrix_market, input_format::bin32, input_format::snap,
                                           input_format::automatic, input_format::automatic};
    static const label_mode modes[] = {label_mode::automatic, label_mode::numeric, label_mode::names,
                                       label_mode::automatic};
    read_options options;
    options.format = formats[data[0] & 7];
    options.labels = modes[(data[0] >> 3) & 3];
    const bool two_members = (data[0] & 32) != 0;
    const bool pipe = (data[0] & 64) != 0;
    options.block_bytes = 1 + (data[1] & 63);
    options.batch_bytes = 3 * options.block_bytes;
    options.threads = 1 + (data[1] >> 6);
    size_t used = 2;
    if ((data[0] & 128) != 0) {
        if (size < 3) return -1;
        static const field_delimiter delimiters[] = {field_delimiter::automatic, field_delimiter::blank,
                                                     field_delimiter::comma,     field_delimiter::tab,
                                                     field_delimiter::semicolon, field_delimiter::automatic,
                                                     field_delimiter::automatic, field_delimiter::automatic};
        static const header_mode headers[] = {header_mode::automatic, header_mode::yes, header_mode::no,
                                              header_mode::automatic};
        options.delimiter = delimiters[data[2] & 7];
        options.header = headers[(data[2] >> 3) & 3];
        options.weighted = (data[2] & 32) != 0;
        if (options.weighted && (data[2] & 64) != 0) options.weight_column = "4";
        used = 3;
    }
    if (options.weighted && options.format == input_format::bin32) {
        options.format = input_format::bin32w;
        options.weighted = false;  // bin32w always is, and has no columns
        options.weight_column.clear();
    }
    const bool weighted = options.weighted || options.format == input_format::bin32w;
    const bool binary = options.format == input_format::bin32 || options.format == input_format::bin32w;
    // --labels string outside an edge list is a usage error.
    if (options.labels == label_mode::names && options.format != input_format::automatic &&
        options.format != input_format::edge_list && options.format != input_format::snap)
        return -1;
    // As on the command line, the delimiter and header belong to edge lists.
    if ((options.delimiter != field_delimiter::automatic || options.header != header_mode::automatic) &&
        options.format != input_format::automatic && options.format != input_format::edge_list)
        return -1;
    const std::string bytes(reinterpret_cast<const char*>(data + used), size - used);
    const bool gzip_already = !binary && has_gzip_magic(bytes.data(), bytes.size());

    std::string text = bytes;
    if (gzip_already) {
        try {
            text = gunzip(bytes);
        } catch (const std::exception&) {
            text.clear();
        }
    }
    if (too_large(text, options.format)) return -1;

    const reading expected = serial_reference::read(bytes, options.format, options.labels, options.delimiter,
                                                    options.header, weighted, options.weight_column.empty() ? 2 : 3);
    const reading got = serial_reference::load(bytes, options, pipe);
    check_invariants(got);
    check(got == expected);
    if (gzip_already || binary) return 0;

    // (Small inputs only: what tells GraphML apart is looked for in the
    // first 64 KiB, which a CRLF copy of a larger text may push it out of.)
    if (bytes.find('\r') == std::string::npos && bytes.size() < 16384)
        for (const char* line_end : {"\r", "\r\n"}) {
            std::string other;
            for (const char c : bytes) other += c == '\n' ? std::string(line_end) : std::string(1, c);
            reading copy = serial_reference::load(other, options, pipe);
            // A native message names the byte after a lone sign, which may
            // be the line break: the copy's CR where the input has its LF.
            // Both sides are rewritten alike, since the input may itself
            // hold those words in a name that a message quotes.
            reading original = got;
            for (std::string* error : {&copy.error, &original.error}) {
                const std::string cr = "found byte 0x0d";
                for (size_t at = error->find(cr); at != std::string::npos; at = error->find(cr, at))
                    error->replace(at, cr.size(), "found byte 0x0a");
            }
            check(copy == original);
        }

    std::string packed;
    if (two_members) {
        const size_t middle = bytes.size() / 2;
        packed = test_support::gzip_bytes(bytes.substr(0, middle)) + test_support::gzip_bytes(bytes.substr(middle));
    } else {
        packed = test_support::gzip_bytes(bytes);
    }
    reading unpacked = serial_reference::load(packed, options, !pipe);
    if (unpacked.error.empty()) {
        check(unpacked.gzip);
        unpacked.gzip = false;
    }
    check(unpacked == got);
    if (two_members) {
        // From a file, where such members are inflated on threads, each
        // holding a few blocks' text.
        reading sized =
            serial_reference::load(test_support::sized_gzip_members(bytes, 1 + 7 * options.block_bytes), options, false);
        if (sized.error.empty()) {
            check(sized.gzip);
            sized.gzip = false;
        }
        check(sized == got);
    }
    return 0;
}
