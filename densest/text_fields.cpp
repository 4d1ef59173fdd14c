// Lines, fields and numbers of densest's text formats.
#include "text_fields.h"

#include <cstring>
#include <limits>

// Cuts raw text into lines and fields, turns fields into numbers and words the errors. Fields are
// views into the caller's text, except quoted ones with doubled quotes, which split_edge_fields
// rebuilds in the caller's scratch string. parse_unsigned reports by status and leaves the failure
// to its caller; parse_id turns a bad status into an input_error through number_problem and
// fail_at, with the field made printable by shown.
void fail_at(int64_t line, const std::string& what) {
    throw input_error("line " + std::to_string(line) + ": " + what);
}

std::string_view line_at(const char* pos, const char* end, const char*& next) {
    const void* found = std::memchr(pos, '\n', static_cast<size_t>(end - pos));
    const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
    // Without a line break next becomes end, which tells a loop over the lines to stop.
    next = stop == end ? end : stop + 1;
    const char* last = stop;
    // The test against pos keeps an empty line from reading the byte before it.
    if (last != pos && last[-1] == '\r') --last;
    return std::string_view(pos, static_cast<size_t>(last - pos));
}

size_t split_at_blanks(std::string_view line, std::string_view* fields, size_t capacity) {
    size_t count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (count < capacity) fields[count] = line.substr(start, i - start);
        // Stops at the first field too many: "1 2 3 4" with capacity 2 stores 1 and 2 and returns
        // 3.
        if (++count > capacity) break;
    }
    return count;
}

bool is_comment(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i < line.size() && (line[i] == '#' || line[i] == '%');
}

number_status parse_unsigned(std::string_view field, uint64_t& value) {
    if (field.empty()) return number_status::not_a_number;
    // result * 10 + digit stays below 2^64 while result is below `limit`,
    // or equal to it with a digit up to 5.
    constexpr uint64_t limit = std::numeric_limits<uint64_t>::max() / 10;
    // A field with a byte that is not a digit is not a number, however
    // many digits come before it: the whole field is looked at first.
    uint64_t result = 0;
    // Has to be a flag of its own: result wraps around once it overflows and may fall below limit
    // again.
    bool overflow = false;
    for (const char c : field) {
        if (!is_digit(c)) return number_status::not_a_number;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // For 18446744073709551615 the last digit meets result == limit with digit 5 and passes;
        // the same number ending in 6 sets overflow.
        if (result > limit || (result == limit && digit > 5)) overflow = true;
        result = result * 10 + digit;
    }
    if (overflow) return number_status::too_large;
    // Written on success only; after a failure the caller's value is unchanged.
    value = result;
    return number_status::ok;
}

std::string shown(std::string_view field) {
    static const char hex[] = "0123456789abcdef";
    std::string text = "'";
    for (const char c : field.substr(0, 32)) {
        // Unsigned, so that a byte from 0x80 up gives a valid index into hex: 0xe9 becomes \xe9
        // from digits 14 and 9.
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
    if (status != number_status::ok) fail_at(line, number_problem(field, status, what));
    return value;
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool starts_with_banner(std::string_view text) {
    static const char banner[] = "%%matrixmarket";
    // The literal's terminating zero is not counted, and only this many bytes of the text are
    // copied and lowered.
    const size_t length = sizeof(banner) - 1;
    return text.size() >= length && lower_case(text.substr(0, length)) == banner;
}

// Reads left to right, one field per round. Separators are skipped as a run, so "1,,2" has two
// fields and an empty field exists only as a quoted "". On an error return out may already hold
// the first field.
const char* split_edge_fields(std::string_view line, edge_fields& out, std::string& scratch) {
    out = edge_fields{};
    const auto separator = [](char c) { return is_blank(c) || c == ','; };
    size_t i = 0;
    const size_t size = line.size();
    scratch.clear();
    for (;;) {
        while (i < size && separator(line[i])) {
            if (line[i] == ',') out.plain = false;
            ++i;
        }
        if (i == size) return nullptr;
        // Reached only with text left after two fields. That text is not parsed, so an unclosed
        // quote in a third field is not reported.
        if (out.count == 2) {
            out.count = 3;
            out.plain = false;
            return nullptr;
        }
        if (line[i] != '"') {
            const size_t start = i;
            while (i < size && !separator(line[i])) {
                // A quote inside an unquoted field is ordinary text, but the line no longer counts
                // as plain.
                if (line[i] == '"') out.plain = false;
                ++i;
            }
            out.field[out.count++] = line.substr(start, i - start);
            continue;
        }
        // A quoted field; "" inside is one quote, so the text is copied
        // only when it holds one.
        out.plain = false;
        const size_t start = ++i;
        bool escaped = false;
        for (;;) {
            const size_t quote = line.find('"', i);
            if (quote == std::string_view::npos) return "a quoted field is not closed on its line";
            // A doubled quote belongs to the text, so the search resumes after the pair; a single
            // one closes the field.
            if (quote + 1 < size && line[quote + 1] == '"') {
                escaped = true;
                i = quote + 2;
                continue;
            }
            i = quote + 1;
            break;
        }
        if (i < size && !separator(line[i])) return "text after the closing quote of a field";
        // i is one past the closing quote here, so i - 1 is where the text ends.
        const std::string_view inner = line.substr(start, i - 1 - start);
        if (!escaped) {
            out.field[out.count++] = inner;
            continue;
        }
        if (scratch.capacity() < size) scratch.reserve(size);  // no move while views point into it
        // Both fields may be rebuilt in scratch one after the other; this is where the current one
        // begins.
        const size_t from = scratch.size();
        for (size_t k = 0; k < inner.size(); ++k) {
            scratch += inner[k];
            // The search above let only doubled quotes into inner, so the second of each pair can
            // be skipped: a""b becomes a"b.
            if (inner[k] == '"') ++k;
        }
        out.field[out.count++] = std::string_view(scratch).substr(from);
    }
}
