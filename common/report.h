// The report lines every program prints on standard output, and the number
// formats they use. Each line is handed to the descriptor as soon as it is
// complete (a flush per line): in one write, except a load-vector line,
// which streams through a fixed buffer in a few large writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes a double as the standard stream does by default (printf "%g"):
// six significant digits, "inf", "-inf", "nan" and "-nan" for the special
// values. Returns the end of the text; `out` needs 32 bytes.
char* format_double(char* out, double value);
// Writes a decimal integer; `out` needs 21 bytes.
char* format_integer(char* out, int64_t value);

// Reads the wall clock (real-time clock) in nanoseconds.
int64_t wall_clock_ns();
// Whole milliseconds between two clock readings, truncated toward zero.
int64_t elapsed_ms(int64_t start_ns, int64_t end_ns);

// A plain text line, e.g. "Starting Graph reading".
void write_text_line(const char* text);
// "label" immediately followed by the number.
void write_value_line(const char* label, double value);
void write_value_line(const char* label, int32_t value);
// "Time=" with the milliseconds, then `unit` (possibly empty).
void write_time_line(int64_t milliseconds, const char* unit);
// "Time for reading input is <ms> ms".
void write_reading_time_line(int64_t milliseconds);
// "b vector=[" then factor * values[u] followed by "," for every u, then "]".
void write_load_vector_line(const std::vector<double>& values, double factor);
// An empty line.
void write_separator();

// Where report lines go; standard output unless a test redirects it.
void set_report_descriptor(int fd);
