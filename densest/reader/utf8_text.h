// What counts as UTF-8 text: the names a reader accepts and the strings the
// JSON writer passes through unchanged follow the same rule.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at text[i], or 0 when the bytes
// there are not one (overlong forms, surrogates and values beyond U+10FFFF
// included).
size_t utf8_sequence_length(std::string_view text, size_t i);
