// Agreeing on the first problem of any rank, and printing it once.
#include "rank_failure.h"

#include <cstdio>

// Each rank offers its own number, or the rank count when it has no problem; the minimum picks
// whose status is broadcast and whose message is printed, on one line.
void print_problem(const std::string& message) {
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "densest-mpi: %s\n", line.c_str());
    std::fflush(stderr);
}

std::optional<int> agree_on_problems(const rank_context& context, const std::optional<rank_problem>& mine) {
    // Of 4 ranks, problems on 1 and 3 give 1.
    int first = mine ? context.rank : context.ranks;
    MPI_Allreduce(MPI_IN_PLACE, &first, 1, MPI_INT, MPI_MIN, context.comm);
    if (first == context.ranks) return std::nullopt;
    int status = mine ? mine->status : 0;
    MPI_Bcast(&status, 1, MPI_INT, first, context.comm);
    if (first == context.rank) print_problem(mine->message);
    return status;
}
