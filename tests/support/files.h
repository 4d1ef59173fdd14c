// Whole files for the tests: written and read in one call, failing loudly.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// Throws std::runtime_error naming the file when it cannot be written or read.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// argv-style pointers to the strings, ending in a null pointer; valid while
// `strings` is unchanged.
std::vector<char*> argv_pointers(std::vector<std::string>& strings);

}  // namespace test_support
