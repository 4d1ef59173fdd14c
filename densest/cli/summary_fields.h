// One list of a summary's entries that both its writers walk: the JSON
// writer writes the entries' members in the list's order, the text writer
// the lines each entry shows at its place. A field added to the list thus
// appears in both summaries, or says that the text leaves it out.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "json_text.h"

// A line of the text summary: its label in a column of 12, then its text.
// Rows listed under a line (the levels, the sets) have no label and are
// written as their text alone.
struct text_line {
    const char* label;  // nullptr for a row
    std::string text;
};

// An entry: a JSON member, the text lines shown where it stands, or both.
// A line that combines several members (the input's line, the time line)
// belongs to the first of them; a line that stands where the JSON object
// has none of its members (the optimal line, the first vertices) is an
// entry of its own without a member.
struct summary_field {
    std::optional<json_field> member;
    std::vector<text_line> lines;
};

// A member the text shows on no line of its own.
summary_field member(const char* key, std::string value);
// A member and the lines shown at its place (none: not in this run).
summary_field member(const char* key, std::string value, std::vector<text_line> lines);
// Lines without a member.
summary_field text_only(std::vector<text_line> lines);

// One labelled line; the same only when `shown`, else none.
std::vector<text_line> one_line(const char* label, std::string text);
std::vector<text_line> line_if(bool shown, const char* label, const std::string& text);

// The text of a printf format, for the lines' fixed-point figures.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A signal as the summaries name it: "SIGINT", "SIGTERM", else "signal N".
std::string signal_name(int number);

// The entries' members, as print_json_members.
void print_json_members(std::FILE* out, const std::vector<summary_field>& fields);
// The entries' lines, in the list's order.
void print_text_lines(std::FILE* out, const std::vector<summary_field>& fields);
