// JSON string escaping with UTF-8 validation; shortest round-trip numbers.
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "utf8_text.h"

// Turns strings, doubles and bools into JSON text and writes them as object members. json_string
// walks the text from the front: ASCII bytes are escaped or copied one at a time, and from 0x80 up
// utf8_sequence_length says how many bytes to copy together, 0 meaning an invalid sequence.
// print_json_members escapes the key but writes the value as it stands, so the value must already
// be JSON text, quotes included for a string.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = utf8_sequence_length(text, i);
            if (length == 0) {
                // One bad byte gives one replacement character and the scan resumes at the very
                // next byte, so a valid sequence right after it is kept.
                out += "\xef\xbf\xbd";  // U+FFFD
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    return out + "\"";
}

std::string shortest_number(double value) {
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the string has to end at end.ptr.
    return std::string(text, end.ptr);
}

std::string json_number(double value) {
    if (!std::isfinite(value)) return "null";
    return shortest_number(value);
}

std::string json_bool(bool value) { return value ? "true" : "false"; }

void print_json_members(std::FILE* out, const std::vector<json_field>& fields) {
    const char* separator = "";
    for (const json_field& field : fields) {
        std::fprintf(out, "%s%s: %s", separator, json_string(field.key).c_str(), field.value.c_str());
        separator = ", ";
    }
}
