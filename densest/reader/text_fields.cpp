// Lines, fields and numbers of densest's text formats.
#include "text_fields.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Cuts input text into lines, fields and numbers, and words the messages for what does not fit. A
// caller walks the text with line_at, which finds each break through find_line_break, then hands
// the line to split_at_blanks or split_edge_fields and the fields to the number parsers.
// choose_delimiter runs the same line walk over a sample of the text to settle how fields are
// separated. The fields are views into the caller's text or scratch string, so both must outlive
// them. Most checks return a status or a message without a position; fail_at adds the line number
// and throws input_error.
void fail_at(int64_t line, const std::string& what) {
    throw input_error("line " + std::to_string(line) + ": " + what);
}

const char* find_line_break(const char* pos, const char* end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time, the way memchr looks for one byte.
    const __m128i lf16 = _mm_set1_epi8('\n');
    const __m128i cr16 = _mm_set1_epi8('\r');
    // Loads only while 16 bytes remain, so nothing at or past `end` is read; the shorter tail is
    // left to the loops below.
    while (end - pos >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
        // Bit k of the mask stands for pos[k], so the lowest set bit is the first break, whichever
        // of the two bytes it is.
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf16), _mm_cmpeq_epi8(bytes, cr16)));
        if (found != 0) return pos + __builtin_ctz(static_cast<unsigned>(found));
        pos += 16;
    }
#endif
    // Eight bytes at a time: a byte of the word is an LF or a CR when the
    // word XOR that byte repeated has a zero byte there. The zero-byte test
    // (v - 1s) & ~v & 0x80s may also flag a byte above a zero one, never
    // below, so the lowest flag is the first break.
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highs = 0x8080808080808080ULL;
    while (end - pos >= 8) {
        uint64_t word;
        // memcpy reads the word at any alignment, which a cast to uint64_t* would not allow.
        std::memcpy(&word, pos, 8);
        const uint64_t lf = word ^ (ones * '\n');
        const uint64_t cr = word ^ (ones * '\r');
        const uint64_t found = (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs;
        // The flag of byte k is bit 8k + 7, so dividing by 8 gives the index: an LF at pos[2] sets
        // bit 23, and 23 / 8 = 2.
        if (found != 0) return pos + __builtin_ctzll(found) / 8;  // little-endian: pos[0] is the lowest byte
        pos += 8;
    }
    while (pos < end && *pos != '\n' && *pos != '\r') ++pos;
    return pos;
}

// With pos < end, `next` moves at least one byte forward even on an empty line, so a loop that
// runs while pos < end terminates. A text that ends in a break gives no extra empty line after it.
std::string_view line_at(const char* pos, const char* end, const char*& next) {
    const char* stop = find_line_break(pos, end);
    next = after_line_break(stop, end);
    return std::string_view(pos, static_cast<size_t>(stop - pos));
}

size_t split_at_blanks(std::string_view line, std::string_view* fields, size_t capacity) {
    size_t count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        // Only trailing blanks were left, and they do not make an empty field.
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (count < capacity) fields[count] = line.substr(start, i - start);
        // Stops at the first field beyond capacity, which is counted but not stored: "1 2 3 4"
        // with capacity 2 returns 3. A caller must therefore not read `count` entries of `fields`
        // without comparing it with capacity.
        if (++count > capacity) break;
    }
    return count;
}

bool is_comment(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i < line.size() && (line[i] == '#' || line[i] == '%');
}

// `value` is written only on ok, so a caller's old value survives a failure. Leading zeros are
// accepted; a sign or a blank is not.
number_status parse_unsigned(std::string_view field, uint64_t& value) {
    if (field.empty()) return number_status::not_a_number;
    // result * 10 + digit stays below 2^64 while result is below `limit`,
    // or equal to it with a digit up to 5.
    constexpr uint64_t limit = std::numeric_limits<uint64_t>::max() / 10;
    // A field with a byte that is not a digit is not a number, however
    // many digits come before it: the whole field is looked at first.
    uint64_t result = 0;
    bool overflow = false;
    for (const char c : field) {
        if (!is_digit(c)) return number_status::not_a_number;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // The limit is 1844674407370955161, so 18446744073709551615 passes with its last digit 5,
        // and the same digits ending in 6 overflow. The flag stays set because `result` wraps from
        // then on and could look small again.
        if (result > limit || (result == limit && digit > 5)) overflow = true;
        result = result * 10 + digit;
    }
    if (overflow) return number_status::too_large;
    value = result;
    return number_status::ok;
}

std::string shown(std::string_view field) {
    static const char hex[] = "0123456789abcdef";
    std::string text = "'";
    // substr stops at the end of a shorter field. The cut counts input bytes, not output
    // characters: 32 unprintable bytes become 128 characters.
    for (const char c : field.substr(0, 32)) {
        // char may be signed, and a negative value would fail the range test and give a bad index
        // into `hex`.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (u >= 0x20 && u < 0x7f) {
            text += c;
        } else {
            text += "\\x";
            text += hex[u >> 4];
            text += hex[u & 15];
        }
    }
    if (field.size() > 32) text += "...";
    return text + "'";
}

std::string number_problem(std::string_view field, number_status status, const char* what) {
    if (status == number_status::too_large) return std::string(what) + " " + shown(field) + " is too large";
    return std::string(what) + " " + shown(field) + " is not a non-negative integer";
}

uint64_t parse_id(std::string_view field, int64_t line, const char* what) {
    uint64_t value = 0;
    const number_status status = parse_unsigned(field, value);
    // fail_at does not return, so `value` below is a parsed number.
    if (status != number_status::ok) fail_at(line, number_problem(field, status, what));
    return value;
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    // Changes ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 sequences as
    // they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool starts_with_banner(std::string_view text) {
    static const char banner[] = "%%matrixmarket";
    // sizeof counts the terminating zero, hence the minus one. The banner has to be spelled in
    // lower case here, as it is compared with lowered text.
    const size_t length = sizeof(banner) - 1;
    return text.size() >= length && lower_case(text.substr(0, length)) == banner;
}

char delimiter_byte(field_delimiter delimiter) {
    switch (delimiter) {
        case field_delimiter::comma:
            return ',';
        case field_delimiter::tab:
            return '\t';
        case field_delimiter::semicolon:
            return ';';
        case field_delimiter::blank:
        case field_delimiter::automatic:
            break;
    }
    return 0;
}

field_delimiter choose_delimiter(std::string_view start) {
    // When the text is shorter than the window, a last line without a break is complete and may be
    // sampled. At exactly the window's size it might continue, so it is treated as cut.
    const bool whole = start.size() < delimiter_sample_bytes;
    const std::string_view window = start.substr(0, delimiter_sample_bytes);
    // Lines holding a comma, a semicolon, a tab.
    size_t commas = 0;
    size_t semicolons = 0;
    size_t tabs = 0;
    size_t sampled = 0;
    const char* end = window.data() + window.size();
    for (const char* p = window.data(); p < end && sampled < delimiter_sample_lines;) {
        const char* next = nullptr;
        const std::string_view line = line_at(p, end, next);
        // p < end guarantees that line_at consumed at least one byte, so next[-1] lies inside the
        // window.
        if (!whole && next[-1] != '\n' && next[-1] != '\r') break;  // cut at the window's end
        p = next;
        if (is_comment(line) || std::all_of(line.begin(), line.end(), is_blank)) continue;
        ++sampled;
        bool comma = false;
        bool semicolon = false;
        bool tab = false;
        bool quoted = false;
        for (const char c : line) {
            // A doubled quote flips the state twice and so leaves it unchanged. The state starts
            // afresh on each line, so an unclosed quote hides separators on its own line only.
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            comma = comma || c == ',';
            semicolon = semicolon || c == ';';
            tab = tab || c == '\t';
        }
        // Counts lines, not occurrences, so one line full of commas weighs no more than a line
        // with a single one.
        commas += comma ? 1 : 0;
        semicolons += semicolon ? 1 : 0;
        tabs += tab ? 1 : 0;
    }
    // More than half is strict: of 10 lines, 6 with a comma give 12 > 10 and choose it, while 5 do
    // not. With no data line this is 0 > 0, and the result is blanks.
    if (2 * std::max(commas, semicolons) > sampled)
        return commas >= semicolons ? field_delimiter::comma : field_delimiter::semicolon;
    // Without the first test an empty sample would satisfy 0 == 0 and choose the tab.
    if (sampled > 0 && tabs == sampled) return field_delimiter::tab;
    return field_delimiter::blank;
}

std::string too_many_fields(size_t count) {
    return std::to_string(count) + " fields, more than the " + std::to_string(max_record_fields) +
           " an edge record may have (its two endpoints and up to " + std::to_string(max_record_fields - 2) +
           " more columns)";
}

const char* one_field_problem(field_delimiter delimiter) {
    switch (delimiter) {
        case field_delimiter::comma:
            return "expected two fields separated by ',' (the file's delimiter, see --delimiter), found one";
        case field_delimiter::tab:
            return "expected two fields separated by a tab (the file's delimiter, see --delimiter), found one";
        case field_delimiter::semicolon:
            return "expected two fields separated by ';' (the file's delimiter, see --delimiter), found one";
        case field_delimiter::blank:
        case field_delimiter::automatic:
            break;
    }
    return "expected two vertex ids, found one field";
}

bool is_decimal_number(std::string_view field) {
    size_t i = 0;
    const size_t size = field.size();
    if (i < size && (field[i] == '+' || field[i] == '-')) ++i;
    // Moves the shared position `i` past a run of digits and returns its length, so each call
    // continues where the last one stopped.
    const auto digits = [&] {
        const size_t from = i;
        while (i < size && is_digit(field[i])) ++i;
        return i - from;
    };
    size_t mantissa = digits();
    if (i < size && field[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point suffice: "5." and ".5" pass, while "." and "-" do not.
    if (mantissa == 0) return false;
    if (i < size && (field[i] == 'e' || field[i] == 'E')) {
        ++i;
        if (i < size && (field[i] == '+' || field[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over, as in "1e5x", makes the field not a number.
    return i == size;
}

const char* split_edge_fields(std::string_view line, field_delimiter delimiter, edge_fields& out, std::string& scratch,
                              std::vector<std::string>* every, size_t chosen_index) {
    // Starts each line from a clean result, so no view of an earlier line remains in `out`.
    out = edge_fields{};
    const char d = delimiter_byte(delimiter);
    // Blanks around a field; with a delimiter, not the delimiter itself.
    const auto blank = [d](char c) { return c != d && is_blank(c); };
    const size_t size = line.size();
    scratch.clear();
    // This also covers a line of tabs under the tab delimiter: it has no field, whereas a lone ","
    // under the comma has two empty ones.
    if (std::all_of(line.begin(), line.end(), is_blank)) return nullptr;  // no field
    size_t i = 0;
    for (;;) {
        // One field from i: quoted, or up to the next separator.
        while (i < size && blank(line[i])) ++i;
        std::string_view text;
        bool escaped = false;
        if (i < size && line[i] == '"') {
            // "" inside is one quote, so the text is copied only when it holds one.
            out.plain = false;
            const size_t start = ++i;
            for (;;) {
                // Searches the whole rest of the line, so separators inside the quotes stay part
                // of the field.
                const size_t quote = line.find('"', i);
                if (quote == std::string_view::npos) return "a quoted field is not closed on its line";
                if (quote + 1 < size && line[quote + 1] == '"') {
                    escaped = true;
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            // `i` is just past the closing quote. For "a""b" in quotes, start is 1 and i is 6,
            // which leaves the four bytes a""b with the inner pair still doubled.
            text = line.substr(start, i - 1 - start);
            if (d != 0)
                while (i < size && blank(line[i])) ++i;
            if (i < size && (d != 0 ? line[i] != d : !is_blank(line[i]))) return "text after the closing quote of a field";
        } else {
            const size_t start = i;
            if (d == 0) {
                while (i < size && !is_blank(line[i])) {
                    // A quote inside an unquoted field stays in the text as it is, but the line no
                    // longer counts as plain.
                    if (line[i] == '"') out.plain = false;
                    ++i;
                }
                text = line.substr(start, i - start);
            } else {
                while (i < size && line[i] != d) ++i;
                size_t stop = i;
                while (stop > start && blank(line[stop - 1])) --stop;
                text = line.substr(start, stop - start);
            }
        }
        // The default index 0 asks for nothing; the first three fields are kept in `field` anyway.
        const bool chosen = chosen_index >= 3 && out.count == chosen_index;
        if (escaped && (out.count < 3 || chosen)) {
            // Unquoting only shortens text, so all fields of the line together fit in `size`
            // bytes. The first escaped field reserves them while scratch is still empty, and later
            // appends then leave the earlier views valid.
            if (scratch.capacity() < size) scratch.reserve(size);  // no move while views point into it
            const size_t from = scratch.size();
            for (size_t k = 0; k < text.size(); ++k) {
                scratch += text[k];
                // Inside the quotes each quote is one of a pair, so the byte after a copied quote
                // is its twin.
                if (text[k] == '"') ++k;
            }
            text = std::string_view(scratch).substr(from);
        }
        if (every != nullptr && out.count <= max_record_fields) {
            std::string unquoted;
            for (size_t k = 0; k < text.size(); ++k) {
                unquoted += text[k];
                // Fields past the third that were not chosen skipped the unquoting above and get
                // it here. Doing it again on the others would turn two real quotes into one.
                if (escaped && text[k] == '"' && out.count >= 3 && !chosen) ++k;
            }
            every->push_back(unquoted);
        }
        if (out.count < 3) out.field[out.count] = text;
        if (chosen) out.chosen = text;
        ++out.count;
        // The next field: after the delimiter, or after blanks.
        if (d != 0) {
            // Tested before the delimiter is stepped over, so "1,2," goes round once more and
            // yields an empty third field.
            if (i == size) break;
            ++i;
        } else {
            while (i < size && is_blank(line[i])) ++i;
            // Trailing blanks end the line without adding a field.
            if (i == size) break;
        }
    }
    if (d != 0 || out.count > 2) out.plain = false;
    return nullptr;
}
