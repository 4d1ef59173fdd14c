// Ending every rank with one message: a rank that cannot go on keeps its
// problem until the ranks next agree, and at that point every rank learns
// that one failed; the first of them (the lowest rank, which for a file read
// in parts is the first problem in the order of the file) prints its line.
#pragma once

#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "rank_graph.h"

struct rank_problem {
    std::string message;
    int status = 1;  // the exit status every rank ends with
};

// Called by every rank at the same point. Returns the status to end with
// when some rank has a problem (printed once as "densest-mpi: MESSAGE"),
// nothing when none has.
std::optional<int> agree_on_problems(const rank_context& context, const std::optional<rank_problem>& mine);

// Runs `step` on this rank and keeps what it throws as its problem, worded
// as densest words it ("out of memory" for a failed allocation).
template <class Step>
std::optional<rank_problem> attempt(Step&& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        return rank_problem{"out of memory", 1};
    } catch (const std::exception& error) {
        return rank_problem{error.what(), 1};
    }
    return std::nullopt;
}

// attempt(), with what `step` throws (but a failed allocation) worded as
// densest words a problem of the input `name`: "NAME: what".
template <class Step>
std::optional<rank_problem> attempt_on_input(const std::string& name, Step&& step) {
    return attempt([&] {
        try {
            step();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            throw std::runtime_error(name + ": " + error.what());
        }
    });
}

// The one line densest-mpi prints for a problem.
void print_problem(const std::string& message);
