// Running a program with its standard input taken from a file (or closed),
// optionally under an address-space limit, and measuring the peak resident
// memory it used. Standard output and standard error go to temporary
// files, so outputs of any size are captured whole.
//
// The peak comes from wait4's rusage (ru_maxrss), which also counts the
// pages a process held between fork and exec: a child forked straight from
// the test process would report the test's own memory. So the test binary
// starts a fresh copy of itself as a small launcher (measured_launcher_main),
// which forks and execs the program and reports what wait4 gave it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_process.h"

namespace hostile {

struct measured_options {
    // Standard input is this file (a folder works too); empty: closed.
    std::string input_path;
    // RLIMIT_AS of the program in bytes; 0 leaves the limit as it is.
    uint64_t address_space_limit = 0;
    // A program still running after this long is killed and reported as
    // hung, so a broken program cannot stall the suite.
    int hang_guard_seconds = 300;
};

struct measured_result : test_support::process_result {
    int64_t peak_rss_kib = 0;  // ru_maxrss of the program
};

measured_result run_measured(const std::string& program, const std::vector<std::string>& arguments,
                             const measured_options& options);

// The first argument that makes the test binary act as the launcher.
inline constexpr const char* launcher_flag = "--measured-launch";
// The launcher's main: argv[1] is launcher_flag.
int measured_launcher_main(int argc, char** argv);

// A file in the temporary folder ($TMPDIR or /tmp), removed when the object
// goes away.
class temporary_file {
public:
    temporary_file();
    ~temporary_file();
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    const std::string& path() const { return path_; }
    // Appends `text` `repeat` times.
    void append(const std::string& text, uint64_t repeat = 1);
    // Everything written so far.
    uint64_t size() const { return size_; }

private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

}  // namespace hostile
