// Text for JSON: strings that are always valid JSON whatever bytes they
// come from, and numbers in the shortest form that reads back as the same
// double.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// `text` as a JSON string literal, quotes included. '"', '\' and control
// characters are escaped (\n, \t, ... or \u00XX); bytes that are not part
// of valid UTF-8 become U+FFFD, the replacement character, so a file name
// in another encoding still gives a string a JSON parser takes.
std::string json_string(const std::string& text);

// The shortest decimal text that reads back as `value`; null for infinities
// and NaN, which JSON cannot express.
std::string json_number(double value);

// true or false.
std::string json_bool(bool value);

// The shortest decimal text that reads back as `value` (also "inf", "nan"),
// for the human summary.
std::string shortest_number(double value);

// One member of a JSON object: its key and its value as JSON text.
struct json_field {
    const char* key;
    std::string value;
};

// `fields` as members of an object, in their order: "key": value, ...
// (no braces, so that the caller can write more members after them).
void print_json_members(std::FILE* out, const std::vector<json_field>& fields);
