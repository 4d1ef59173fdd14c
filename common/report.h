// The report lines every program prints on standard output, the blocks of
// them that follow each iteration, and the number formats they use. Each
// line is handed to the descriptor as soon as it is complete (a flush per
// line): in one write, except a load-vector line, which streams through a
// fixed buffer in a few large writes.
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

// The figures of one iteration's block, all computed before it is written.
struct report_block {
    int32_t iteration = 0;
    int64_t milliseconds = 0;   // the iteration core's time
    bool has_error = false;     // reference loads were given: "Error=" is printed
    double error = 0.0;
    double best_density = 0.0;
    double best_sorting_density = 0.0;
    double norm = 0.0;
    const std::vector<double>* vector = nullptr;  // when set, "b vector=" prints vector_factor * it
    double vector_factor = 1.0;
};

// The FISTA programs' block in two parts: "Iteration=", "Time=...
// miliseconds" and "Error=", which go out as soon as the iteration core has
// ended, before the evaluations; then the two densities, "Sum of squares=",
// the load vector and an empty line.
void write_fista_block_start(const report_block& block);
void write_fista_block_end(const report_block& block);
// frankwolfe_solver's block: the densities come before "Error=", the time
// has no unit and no empty line follows.
void write_frankwolfe_block(const report_block& block);

// Where report lines go; standard output unless a test redirects it.
void set_report_descriptor(int fd);
