// The pieces of text every format reader of `densest` cuts its lines into:
// blanks, fields, decimal numbers, and the way a field is quoted in a
// message. One definition each, so that the formats agree on what a blank
// or a number is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input_formats.h"

// A problem with the input at a line: "line L: what".
struct input_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail_at(int64_t line, const std::string& what);

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// A line ends at a line break: an LF, a CR, or a CR and the LF after it
// (one break). The first break at or after `pos`, or `end` when there is
// none.
const char* find_line_break(const char* pos, const char* end);
// The byte after the line break at `at` (`end` when `at` is `end`).
inline const char* after_line_break(const char* at, const char* end) {
    if (at == end) return end;
    return at + (*at == '\r' && at + 1 < end && at[1] == '\n' ? 2 : 1);
}
// Whether the line that `next` follows (as line_at set it) ended with a
// break, rather than at the end of the text.
inline bool broke_before(const char* next) { return next[-1] == '\n' || next[-1] == '\r'; }

// The line starting at `pos` without its line break; `next` is set after
// the line break.
std::string_view line_at(const char* pos, const char* end, const char*& next);

// Splits a line at runs of blanks. Stores at most `capacity` fields and
// returns how many there are, up to capacity + 1 (so "more than capacity"
// can be told).
size_t split_at_blanks(std::string_view line, std::string_view* fields, size_t capacity);

// A line whose first non-blank byte is '#' or '%'.
bool is_comment(std::string_view line);

enum class number_status { ok, not_a_number, too_large };

// A decimal integer made of digits only, below 2^64.
number_status parse_unsigned(std::string_view field, uint64_t& value);

// The field as it may be shown in a message: its first 32 bytes, quoted,
// with every byte outside printable ASCII written \xHH (and a backslash as
// \\, so that an escape cannot be mistaken for the bytes it names).
std::string shown(std::string_view field);

// "WHAT 'x' is not a non-negative integer" or "WHAT 'x' is too large".
std::string number_problem(std::string_view field, number_status status, const char* what);

// parse_unsigned, failing at `line` with "WHAT 'x' is not a non-negative
// integer" or "WHAT 'x' is too large".
uint64_t parse_id(std::string_view field, int64_t line, const char* what);

std::string lower_case(std::string_view text);

// "%%MatrixMarket" in any letter case at the start of `text`.
bool starts_with_banner(std::string_view text);

// The UTF-8 byte-order mark some editors put at the start of a text.
constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

// The delimiter byte of a delimited edge list (',', '\t', ';'), 0 for blanks.
char delimiter_byte(field_delimiter delimiter);

// The delimiter of an edge list told from the start of its text (at least
// its first 64 KiB, or all of it), from its first `delimiter_sample_lines`
// data lines (neither blank nor comments) that end within the first 64 KiB:
// a comma or a semicolon when one occurs (outside double quotes) on more
// than half of them, the one on more lines (the comma on a tie); else a
// tab when one occurs on each of them; else blanks. (A tab file is read
// the same with blanks unless its names hold blanks, so a tab is taken
// only where no line says otherwise, such as a count line "n m" above
// tab-separated records.)
constexpr size_t delimiter_sample_lines = 10;
constexpr size_t delimiter_sample_bytes = size_t{64} << 10;
field_delimiter choose_delimiter(std::string_view start);

// The most fields an edge record may have: its two endpoints and up to 14
// more columns (a weight, a sign, a time, attributes as exporters write
// them); a line with more is lines run together, not a record.
constexpr size_t max_record_fields = 16;
// "N fields, more than the 16 an edge record may have (...)".
std::string too_many_fields(size_t count);
// A line of one field: "expected two vertex ids, found one field", or under
// a delimiter, which one the line lacks.
const char* one_field_problem(field_delimiter delimiter);

// A number as weights are written: an optional sign, digits with an
// optional fraction (or a fraction alone), an optional exponent.
bool is_decimal_number(std::string_view field);

// An edge-list line cut into fields. With blanks, at runs of blanks; with a
// delimiter, at each delimiter byte, blanks at the ends of a field trimmed.
// A field that starts with a double quote runs to the closing one (RFC
// 4180: two double quotes inside stand for one), after which only blanks
// may come before the next field. A line of blanks alone has no field.
struct edge_fields {
    size_t count = 0;           // how many
    std::string_view field[3];  // the first three, without their quotes
    std::string_view chosen;    // the field at `chosen_index`, when asked for one past the third
    bool plain = true;          // blank-separated, count <= 2 and no quote: the blank split is the same
};
// Fills `out`; returns nullptr, or what is wrong ("a quoted field is not
// closed on its line", "text after the closing quote of a field").
// Unquoted text goes to `scratch`, whose old contents are lost. With
// `every`, each field's text is also appended to it (up to
// max_record_fields + 1 of them). A `chosen_index` of 3 or more (from 0)
// also keeps that field in `chosen`.
const char* split_edge_fields(std::string_view line, field_delimiter delimiter, edge_fields& out,
                              std::string& scratch, std::vector<std::string>* every = nullptr,
                              size_t chosen_index = 0);
