// The native format's messages and its reference-line rule, shared by the
// solvers' reader (reader.cpp) and densest's native reader, so that both
// refuse the same input with the same line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Throws std::runtime_error("input line L: what").
[[noreturn]] void fail_input_line(int64_t line, const std::string& what);

// A byte as a message shows it: 'c' when printable, byte 0xHH otherwise.
std::string describe_byte(char c);

// Why no integer token named `what` starts at `at`: the input ended there
// (at == end) or the byte there is no sign or digit.
std::string token_problem(const char* at, const char* end, const char* what);

// The message of a token outside [0, largest], the sign and the magnitude
// as read (worded "the vertex range [0, largest + 1)" with `vertex_range`).
std::string range_message(bool negative, uint64_t magnitude, const char* what, int64_t largest, bool vertex_range);

// What is wrong with a reference line, read as std::strtod reads it.
enum class reference_fault { not_a_number, out_of_double_range };
// The fault of the NUL-terminated `text`, if any; `value` is what it reads as.
std::optional<reference_fault> reference_fault_of(const char* text, double& value);
// Throws what std::stod would (std::invalid_argument, std::out_of_range),
// naming the line.
[[noreturn]] void fail_reference(reference_fault fault, int64_t line);
// Throws the message of an (n + 1)-th reference line.
[[noreturn]] void fail_too_many_references(int64_t n, int64_t line);
