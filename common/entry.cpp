// Program entry: checks the arguments before anything is read or printed,
// reads the input, prints the start-up lines and calls the solver once.
// Every error ends here, as one line on standard error: after input that is
// refused, standard output holds nothing after "Starting Graph reading";
// memory that runs out in the solver stops it after the lines it printed.
#include "entry.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "memory_limit.h"
#include "reader.h"
#include "report.h"
#include "standard_descriptors.h"
#include "thread_limit.h"

bool parse_int_argument(const char* text, int& value) {
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

namespace {

int usage_error(const program_definition& program, const char* problem) {
    std::fprintf(stderr, "%s: %s\n", program.name, problem);
    if (program.reads_density_period)
        std::fprintf(stderr, "usage: %s ITERATIONS [DENSITY_PERIOD] < graph\n", program.name);
    else
        std::fprintf(stderr, "usage: %s ITERATIONS < graph\n", program.name);
    return 2;
}

int run_error(const program_definition& program, const char* problem) {
    std::fprintf(stderr, "%s: %s\n", program.name, problem);
    return 1;
}

}  // namespace

int run_program(int argc, char** argv, const program_definition& program) {
    // Before anything is opened, so that no file takes a closed one's number.
    if (!hold_standard_descriptors())
        return run_error(program, "a standard descriptor is closed and /dev/null cannot be opened");
    // The arguments are checked first, so a usage error costs no reading.
    if (argc < 2) return usage_error(program, "missing ITERATIONS");
    int iterations = 0;
    if (!parse_int_argument(argv[1], iterations))
        return usage_error(program, "ITERATIONS is outside the 32-bit signed range");
    int density_period = 1;
    if (program.reads_density_period && argc >= 3) {
        if (!parse_int_argument(argv[2], density_period))
            return usage_error(program, "DENSITY_PERIOD is outside the 32-bit signed range");
        if (density_period == 0) return usage_error(program, "DENSITY_PERIOD must not be 0");
    }

    limit_address_space();
    keep_large_blocks_mapped();
    // A count the runtime cannot start would end in its own message or a
    // crash in the middle of the output.
    if (program.thread_count != nullptr) {
        const std::string problem = thread_count_problem(program.thread_count(), "OMP_NUM_THREADS");
        if (!problem.empty()) return run_error(program, problem.c_str());
    }
    std::ios_base::sync_with_stdio(false);
    std::cin.tie(nullptr);
    try {
        write_text_line("Starting Graph reading");
        const int64_t start = wall_clock_ns();
        graph_input input = read_graph_input(STDIN_FILENO, b_star);
        const int64_t end = wall_clock_ns();
        write_reading_time_line(elapsed_ms(start, end));

        program.solve(input, {iterations, density_period});
    } catch (const std::bad_alloc&) {
        return run_error(program, "out of memory");
    } catch (const std::exception& error) {
        return run_error(program, error.what());
    }
    return 0;
}
