// The native format's messages and its reference-line rule.
#include "native_messages.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

// Builds the wording for bad input and throws it. The text helpers return fragments that a caller
// passes on to be prefixed with the line number and thrown as std::runtime_error. Reference lines
// take another path: strtod's outcome is first classified as a fault, then thrown as one of
// std::stod's exception types.
void fail_input_line(int64_t line, const std::string& what) {
    throw std::runtime_error("input line " + std::to_string(line) + ": " + what);
}

std::string describe_byte(char c) {
    if (c >= 0x21 && c <= 0x7e) return std::string("'") + c + "'";
    static const char hex[] = "0123456789abcdef";
    // Unsigned, so a byte such as 0xe9 cannot give a negative index into hex where char is signed.
    const auto u = static_cast<unsigned char>(c);
    return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

std::string token_problem(const char* at, const char* end, const char* what) {
    if (at == end) return std::string("input ended inside ") + what;
    return std::string("expected ") + what + " (an integer), found " + describe_byte(*at);
}

std::string range_message(bool negative, uint64_t magnitude, const char* what, int64_t largest, bool vertex_range) {
    // The negative side reaches one further: 2^63 fits only with a minus sign.
    const bool fits_int64 = negative ? magnitude <= (uint64_t{1} << 63) : magnitude < (uint64_t{1} << 63);
    if (!fits_int64) return std::string(what) + " is out of the 64-bit integer range";
    // Negating while unsigned avoids signed overflow; magnitude 2^63 becomes the smallest int64_t.
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (vertex_range)
        return std::string(what) + " " + std::to_string(value) + " is outside the vertex range [0, " +
               std::to_string(largest + 1) + ")";
    return std::string(what) + " " + std::to_string(value) + " is outside [0, " + std::to_string(largest) + "]";
}

std::optional<reference_fault> reference_fault_of(const char* text, double& value) {
    char* stop = nullptr;
    // strtod leaves errno alone on success, so a stale ERANGE would condemn a good number.
    errno = 0;
    value = std::strtod(text, &stop);
    // Only a missing number fails here; trailing text is accepted, so "1.5abc" reads as 1.5.
    if (stop == text) return reference_fault::not_a_number;
    if (errno == ERANGE) return reference_fault::out_of_double_range;
    return std::nullopt;
}

void fail_reference(reference_fault fault, int64_t line) {
    if (fault == reference_fault::not_a_number)
        throw std::invalid_argument("stod: input line " + std::to_string(line) +
                                    ": reference line does not start with a number");
    throw std::out_of_range("stod: input line " + std::to_string(line) +
                            ": reference value is out of the double range");
}

void fail_too_many_references(int64_t n, int64_t line) {
    fail_input_line(line, "more reference lines than the " + std::to_string(n) + " vertices");
}
