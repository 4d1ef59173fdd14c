// Report-line writers. A line is assembled in a buffer and handed to the
// descriptor with write(2); a load-vector line of any length streams through
// one fixed buffer, so it costs no allocation and only a few large writes.
#include "report.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Every writer below ends in write_all, which reads this plain global without synchronisation, so
// it must not be changed while another thread is writing a line.
int report_fd = 1;

// Write failures are not reported: the solvers go on regardless. A broken
// pipe ends the process through the default SIGPIPE action.
void write_all(const char* data, size_t size) {
    // write(2) may take only part of the range, so the loop moves past what was accepted: if 60 of
    // 100 bytes go out, the next call offers the remaining 40.
    while (size > 0) {
        const ssize_t done = ::write(report_fd, data, size);
        if (done < 0) {
            // EINTR means the signal came before any byte was transferred, so the same range is
            // offered again.
            if (errno == EINTR) continue;
            return;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
}

// Copies the text without its NUL and returns the position after it, so calls chain into one line.
// The caller must have room for the text.
char* append(char* out, const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

constexpr size_t label_room = 256;

}  // namespace

char* format_double(char* out, double value) {
    // A NaN compares false with everything, so its sign has to come from signbit; `value < 0`
    // suffices for the infinities.
    if (std::isnan(value)) return append(out, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return append(out, value < 0 ? "-inf" : "inf");
    return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
}

// The longest value, the minimum int64_t, takes 20 characters. No NUL is written, so callers must
// use the returned end.
char* format_integer(char* out, int64_t value) { return std::to_chars(out, out + 21, value).ptr; }

int64_t wall_clock_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The seconds are widened before the multiplication, so the product is computed in 64 bits
    // whatever the width of time_t.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The real-time clock can be set back between two readings, so the result may be negative; 1999999
// ns gives 1.
int64_t elapsed_ms(int64_t start_ns, int64_t end_ns) { return (end_ns - start_ns) / 1000000; }

void set_report_descriptor(int fd) { report_fd = fd; }

void write_text_line(const char* text) {
    const size_t length = std::strlen(text);
    char line[label_room + 2];
    // Text too long for the stack buffer goes out directly, with its line break as a second write.
    if (length > label_room) {
        write_all(text, length);
        write_all("\n", 1);
        return;
    }
    std::memcpy(line, text, length);
    line[length] = '\n';
    write_all(line, length + 1);
}

void write_value_line(const char* label, double value) {
    char line[label_room + 40];
    char* out = append(line, label);
    out = format_double(out, value);
    *out++ = '\n';
    write_all(line, static_cast<size_t>(out - line));
}

void write_value_line(const char* label, int32_t value) {
    char line[label_room + 40];
    char* out = append(line, label);
    out = format_integer(out, value);
    *out++ = '\n';
    write_all(line, static_cast<size_t>(out - line));
}

void write_time_line(int64_t milliseconds, const char* unit) {
    char line[label_room + 40];
    char* out = append(line, "Time=");
    out = format_integer(out, milliseconds);
    out = append(out, unit);
    *out++ = '\n';
    write_all(line, static_cast<size_t>(out - line));
}

void write_reading_time_line(int64_t milliseconds) {
    char line[label_room + 40];
    char* out = append(line, "Time for reading input is ");
    out = format_integer(out, milliseconds);
    out = append(out, " ms\n");
    write_all(line, static_cast<size_t>(out - line));
}

void write_load_vector_line(const std::vector<double>& values, double factor) {
    constexpr size_t buffer_size = size_t{1} << 20;
    // Static, so a mebibyte stays off the stack; calls share it and must not overlap.
    static char buffer[buffer_size];
    char* out = append(buffer, "b vector=[");
    for (double v : values) {
        // Once past this test at least 40 bytes are free: a number (at most 32) and its comma
        // leave 7, enough for the closing "]" and line break after the last element.
        if (static_cast<size_t>(out - buffer) > buffer_size - 40) {
            write_all(buffer, static_cast<size_t>(out - buffer));
            out = buffer;
        }
        out = format_double(out, factor * v);
        *out++ = ',';
    }
    *out++ = ']';
    *out++ = '\n';
    write_all(buffer, static_cast<size_t>(out - buffer));
}

void write_separator() { write_all("\n", 1); }

void write_fista_block_start(const report_block& block) {
    write_value_line("Iteration=", block.iteration);
    write_time_line(block.milliseconds, " miliseconds");
    if (block.has_error) write_value_line("Error=", block.error);
}

void write_fista_block_end(const report_block& block) {
    write_value_line("Best density=", block.best_density);
    write_value_line("Sorting density=", block.best_sorting_density);
    write_value_line("Sum of squares=", block.norm);
    if (block.vector != nullptr) write_load_vector_line(*block.vector, block.vector_factor);
    write_separator();
}

void write_frankwolfe_block(const report_block& block) {
    write_value_line("Iteration=", block.iteration);
    write_time_line(block.milliseconds, "");
    write_value_line("Best density=", block.best_density);
    write_value_line("Sorting density=", block.best_sorting_density);
    if (block.has_error) write_value_line("Error=", block.error);
    write_value_line("Sum of squares=", block.norm);
    if (block.vector != nullptr) write_load_vector_line(*block.vector, block.vector_factor);
}
