// Running a built program from a test: arguments, standard input (bytes or
// a file), extra environment settings; standard output and standard error
// are captured whole, and the way the process ended is reported.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct process_options {
    // Bytes written to the program's standard input, which is then closed.
    std::string input;
    // When set, standard input is this file instead (for large inputs).
    std::string input_path;
    // Extra "NAME=value" settings on top of the test's own environment; a
    // name given here replaces the inherited value.
    std::vector<std::string> environment;
    // When not negative, the read end of standard output is closed once
    // this many complete lines have arrived, as `| head -N` would.
    int close_stdout_after_lines = -1;
    // When set, standard output goes to this file (created or truncated)
    // instead of being captured.
    std::string output_path;
    // When not negative, the read end of standard error is closed once this
    // many complete lines have arrived, as `2>&1 | head -N` would.
    int close_stderr_after_lines = -1;
    // Standard descriptors (0, 1, 2) the program starts with closed, as
    // `2>&-` leaves them; the options for their streams are then unused.
    std::vector<int> closed_descriptors;
    // Signals sent to the program once its standard error holds a number of
    // complete lines, each after a pause, in order.
    struct signal_at_line {
        int stderr_lines;
        int signal;
        int pause_ms = 0;
    };
    std::vector<signal_at_line> signals;
    // A program still running after this long is killed and reported as
    // hung. This only keeps a broken program from stalling the suite.
    int hang_guard_seconds = 600;
};

struct process_result {
    bool exited = false;  // ended through exit or a return from main
    int exit_status = -1;  // valid when exited
    int signal = 0;        // the signal that ended it, when not exited
    bool hung = false;     // killed by the hang guard
    std::string out;       // everything read from standard output
    std::string err;       // everything read from standard error
};

// Starts `program` (a path) with `arguments` (argv[1..]) and waits for it.
// SIGPIPE is reset to its default action in the child, as a shell leaves it.
process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options = {});

// The run's outcome in words, for failure messages: how it ended and what
// standard error said.
std::string describe(const process_result& result);

// Replaces the millisecond figures, the only values that differ between
// runs, by the letter T: the number in "Time for reading input is N ms"
// and the number right after "Time=" at the start of a line (a negative
// figure, from a clock adjustment, included). Every other byte is kept.
std::string mask_times(const std::string& text);

}  // namespace test_support
