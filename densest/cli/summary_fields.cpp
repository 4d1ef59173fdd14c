// The two walks of a summary's entries.
#include "summary_fields.h"

#include <signal.h>

#include <cstdarg>
#include <utility>

// Builds summary entries and writes them by two walks over the same vector. One walk gathers the
// JSON members and hands them to the json_field overload of print_json_members, the other prints
// the text lines. An entry without a member is passed over by the first walk, one with no lines by
// the second, and both keep the vector's order.
summary_field member(const char* key, std::string value) { return {json_field{key, std::move(value)}, {}}; }

summary_field member(const char* key, std::string value, std::vector<text_line> lines) {
    return {json_field{key, std::move(value)}, std::move(lines)};
}

summary_field text_only(std::vector<text_line> lines) { return {std::nullopt, std::move(lines)}; }

std::vector<text_line> one_line(const char* label, std::string text) { return {{label, std::move(text)}}; }

std::vector<text_line> line_if(bool shown, const char* label, const std::string& text) {
    return shown ? one_line(label, text) : std::vector<text_line>{};
}

// Formats twice: the first pass only measures, the second writes. A pass uses up its argument
// list, so the second needs the copy made beforehand. For "%.3f s" and 1.5 the length is 7 and the
// text "1.500 s".
std::string printf_text(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size plus one leaves room for the terminating null, which lands on the string's own.
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

void print_json_members(std::FILE* out, const std::vector<summary_field>& fields) {
    std::vector<json_field> members;
    members.reserve(fields.size());
    for (const summary_field& field : fields)
        if (field.member) members.push_back(*field.member);
    print_json_members(out, members);
}

void print_text_lines(std::FILE* out, const std::vector<summary_field>& fields) {
    for (const summary_field& field : fields)
        for (const text_line& line : field.lines) {
            if (line.label != nullptr)
                std::fprintf(out, "%-12s %s\n", line.label, line.text.c_str());
            else
                std::fprintf(out, "%s\n", line.text.c_str());
        }
}

std::string signal_name(int number) {
    if (number == SIGINT) return "SIGINT";
    if (number == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(number);
}
