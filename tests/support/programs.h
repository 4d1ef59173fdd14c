// Paths of the built programs. The test target passes them in with
// target_compile_definitions (DSG_FISTA_SOLVER_PATH and so on), so a test
// always runs the programs of its own build.
#pragma once

#include <string>
#include <vector>

#include "run_process.h"

namespace test_support {

struct program {
    const char* name;
    const char* path;
    bool reads_density_period;  // the FISTA programs take a second argument
};

inline const program fista_solver{"fista_solver", DSG_FISTA_SOLVER_PATH, true};
inline const program fista_parallel_solver{"fista_parallel_solver", DSG_FISTA_PARALLEL_SOLVER_PATH, true};
inline const program frankwolfe_solver{"frankwolfe_solver", DSG_FRANKWOLFE_SOLVER_PATH, false};
inline const std::vector<program> all_programs = {fista_solver, fista_parallel_solver, frankwolfe_solver};

// Runs a program on `input` with extra environment settings.
inline process_result run(const program& p, const std::vector<std::string>& arguments, const std::string& input,
                          const std::vector<std::string>& environment = {}) {
    process_options options;
    options.input = input;
    options.environment = environment;
    return run_process(p.path, arguments, options);
}

// The two lines every successful run starts with, times masked.
inline const std::string start_up_lines = "Starting Graph reading\nTime for reading input is T ms\n";

}  // namespace test_support
