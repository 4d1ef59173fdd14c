// densest-mpi: densest's proof with the graph spread over MPI ranks.
//
// A run, in order (every rank takes each step; rank 0 alone writes):
//   1. check the command line (densest's options, those that apply here);
//   2. read the graph into the ranks' parts (rank_reading.h);
//   3. rank 0 creates the temporary output files;
//   4. peel over the ranks (rank_cores.h): core numbers, the densest k-core
//      as the first lower bound, the core that can hold a denser set;
//   5. check that rank 0 can hold that core, else print the bounds known and
//      end with status 4; gather it on rank 0;
//   6. rank 0 proves the optimum on the core with densest's solve, writes
//      the set and renames the files over their targets, and prints
//      densest's summary; a note on standard error says what the ranks did.
// A problem on any rank ends every rank, with one line from the first rank
// that had it (rank_failure.h).
#include <mpi.h>
#include <omp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "certified_run.h"
#include "core_input.h"
#include "exit_status.h"
#include "memory_check.h"
#include "mpi_options.h"
#include "output_file.h"
#include "rank_cores.h"
#include "rank_failure.h"
#include "rank_reading.h"
#include "set_edges.h"
#include "solve.h"
#include "stop_request.h"
#include "summary.h"

#ifdef DENSEST_MPI_KILL_HOOK
// Test builds only: the last rank kills itself once the graph is read.
void kill_hook_read(const rank_context& context);
#else
// An empty body with the same signature as the test version lets run call the hook
// unconditionally, with no #ifdef at the call.
inline void kill_hook_read(const rank_context&) {}
#endif

namespace {

using clock_type = std::chrono::steady_clock;

// Readings come from a steady clock, so a change of the system time during a run can't make a
// duration negative or wrong.
double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// sysconf gives -1 when the count is unknown; that becomes 1, so callers can divide the result or
// use it as a thread count without meeting zero.
int node_cores() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

// Threads per rank: --threads, OMP_NUM_THREADS, or the node's cores shared
// by the ranks on it.
int rank_threads(const options& settings, const rank_context& context) {
    if (settings.threads > 0) return settings.threads;
    // atoi gives 0 for text that doesn't start with a number, so such a value, like 0 or a
    // negative one, falls through to the node's share below.
    if (const char* asked = std::getenv("OMP_NUM_THREADS"); asked != nullptr && std::atoi(asked) > 0)
        return std::atoi(asked);
    MPI_Comm node;
    // Groups the ranks that can share memory, which are those on one node, so the new
    // communicator's size is the number of ranks sharing these cores. The split is collective over
    // context.comm, and the communicator has to be freed once its size is known.
    MPI_Comm_split_type(context.comm, MPI_COMM_TYPE_SHARED, context.rank, MPI_INFO_NULL, &node);
    int on_node = 1;
    MPI_Comm_size(node, &on_node);
    MPI_Comm_free(&node);
    // 16 cores and 3 ranks give 5 threads each; 4 cores and 8 ranks would give 0, which the
    // maximum raises to 1.
    return std::max(1, node_cores() / on_node);
}

// Rounds to the nearest MiB by adding half of one before the shift: 1572864 bytes (1.5 MiB) print
// as 2 MiB, and anything under 524288 bytes as 0 MiB.
std::string mib(uint64_t bytes) { return std::to_string((bytes + (1 << 19)) >> 20) + " MiB"; }

// Gives the exact fraction as well as its rounded decimal, since the decimal alone would lose the
// certified value: 5 over 2 reads "5/2 = 2.500000".
std::string fraction_text(const density_fraction& f) {
    return std::to_string(f.num) + "/" + std::to_string(f.den) + " = " + std::to_string(to_double(f));
}

uint64_t peak_resident_bytes() {
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is a high-water mark for the whole process, so one
    // reading at the end of a run covers every earlier step.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// Output is buffered, so a full disk or closed pipe may only show at the flush; ferror also
// catches a write that failed earlier. errno is cleared first so that a stale value isn't
// reported, and EIO stands in when only the stream's error flag tells of the failure.
void check_stream(std::FILE* stream, const char* what) {
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0)
        throw std::runtime_error(std::string("cannot write ") + what + ": " + std::strerror(errno != 0 ? errno : EIO));
}

// Figures for print_note. Each rank fills its own copy and rank 0's is printed, so times and byte
// counts are rank 0's, except most_bytes_in_a_round, which run reduces to the maximum over the
// ranks.
struct rank_work {
    double read_seconds = 0.0;
    double peel_seconds = 0.0;
    double gather_seconds = 0.0;
    int64_t rounds = 0;
    size_t levels = 0;
    uint64_t most_bytes_in_a_round = 0;
    uint64_t peel_bytes = 0;
    uint64_t read_bytes = 0;
    bool read_in_parts = false;
    first_bound bound;
};

// Step 6 on rank 0: the proof on the core, the files and the summary.
int prove_on_first_rank(const options& settings, const rank_input& input, loaded_graph& core, output_file& set_file,
                        output_file& edges_file, clock_type::time_point program_start) {
    solve_settings solving;
    solving.time_limit = settings.time_limit;
    // The limit counts from the start of the program, so time spent reading and peeling is taken
    // out of what the proof may use.
    solving.limit_from = program_start;
    solving.threads = settings.threads;
    solving.stop_requested = [] { return stop_signal() != 0; };
    const solve_result solved = solve(core.graph, solving);
    // The ids are turned into text once, because both the set's output and the summary need them.
    std::vector<std::string> set_ids;
    set_ids.reserve(solved.run.best_set.size());
    for (const int32_t u : solved.run.best_set) set_ids.push_back(vertex_text(core, u));
    const bool set_to_stdout = settings.output == "-";
    std::FILE* set_stream = set_to_stdout ? stdout : set_file.stream;
    // The stream is null when no --output was given; the set then appears only through the
    // summary's set_ids.
    if (set_stream != nullptr) {
        for (const std::string& id : set_ids) std::fprintf(set_stream, "%s\n", id.c_str());
        if (set_to_stdout) check_stream(stdout, "the set to standard output");
        else finish_output(set_file);
    }
    if (edges_file.stream != nullptr) {
        write_set_edges(edges_file.stream, core, solved.run.best_set);
        finish_output(edges_file);
    }
    // Both renames wait until both files are finished, so an exception while writing the edges
    // leaves the old set file in place too.
    replace_target(set_file);
    replace_target(edges_file);
    run_summary summary;
    summary.input_name = settings.file == "-" ? "standard input" : settings.file;
    // The summary holds pointers to the core, the settings and locals of this function, so it must
    // be printed before they go out of scope.
    summary.input = &core;
    summary.settings = &settings;
    summary.read_seconds = input.seconds;
    summary.solved = &solved;
    summary.set_ids = &set_ids;
    summary.stop_signal = stop_signal();
    // Standard output carries either data or the summary, never both: when the set or the edges go
    // there, the summary moves to standard error.
    std::FILE* out = set_to_stdout || settings.edges == "-" ? stderr : stdout;
    if (settings.json) print_json_summary(out, summary);
    else print_text_summary(out, summary);
    check_stream(out, out == stderr ? "the summary to standard error" : "the summary to standard output");
    // A stopped run still writes its set and summary, and the status tells of the stop: SIGINT,
    // signal 2, gives 130.
    return stop_signal() != 0 ? 128 + stop_signal() : 0;
}

// Runs rank 0's last step; a problem there is printed, with densest's exit
// status for it (3 for a fault of the program).
template <class Step>
int reported(Step&& step) {
    // Exceptions end here as a status, so that with several ranks rank 0 still reaches the
    // broadcast in run where the others wait for it.
    try {
        return step();
    } catch (const std::exception&) {
        const run_ending ending = ending_for(std::current_exception());
        print_problem(ending.message);
        return ending.status;
    }
}

// The whole note is built as one string and written by one call, which keeps it together when
// other ranks share the terminal. Only rank 0 has the gathered peaks, in rank order.
void print_note(const rank_context& context, const rank_work& work, const std::vector<uint64_t>& peaks) {
    std::string text = "densest-mpi: note: " + std::to_string(context.ranks) + " rank" +
                       (context.ranks == 1 ? "" : "s") + " x " + std::to_string(context.threads) + " threads; " +
                       (work.read_in_parts ? "read in parts" : "read by rank 0") + " in " +
                       std::to_string(work.read_seconds) + " s (" + mib(work.read_bytes) + " sent by rank 0); peeled in " +
                       std::to_string(work.rounds) + " rounds over " + std::to_string(work.levels) + " levels in " +
                       std::to_string(work.peel_seconds) + " s (rank 0 sent " + mib(work.peel_bytes) +
                       ", at most " + std::to_string(work.most_bytes_in_a_round) + " bytes in a round); the " +
                       std::to_string(work.bound.core_k) + "-core (" + std::to_string(work.bound.core_vertices) +
                       " vertices, " + std::to_string(work.bound.core_edges) + " edges) gathered in " +
                       std::to_string(work.gather_seconds) + " s; peak memory per rank:";
    for (size_t r = 0; r < peaks.size(); ++r) text += (r == 0 ? " " : ", ") + mib(peaks[r]);
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Runs on every rank and returns its exit status. The steps from reading onward contain collective
// calls, so all ranks must enter them in the same order, and an early return after that point has
// to be one that every rank takes.
int run(const rank_context& base, int argc, char** argv, clock_type::time_point program_start) {
    rank_context context = base;
    options settings;
    try {
        settings = parse_options(argc, argv);
        // The checks demand an input file, so they are skipped for --help and --version, which are
        // valid without one.
        if (!settings.help && !settings.version) check_mpi_options(settings);
    } catch (const usage_problem& problem) {
        if (context.rank == 0)
            std::fprintf(stderr, "densest-mpi: %s\nTry 'densest-mpi --help'.\n", problem.message.c_str());
        return 2;
    }
    if (settings.help || settings.version) {
        if (context.rank == 0) {
            if (settings.help) std::fputs(mpi_help_text, stdout);
            else std::printf("densest-mpi %s\n", densest_version);
        }
        // The flush shows whether the text could really be written; a failure gives status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    context.threads = rank_threads(settings, context);
    omp_set_num_threads(context.threads);

    rank_reading reading;
    reading.path = settings.file;
    reading.name = settings.file == "-" ? "standard input" : settings.file;
    reading.options.format = settings.format;
    reading.options.labels = settings.labels;
    reading.options.delimiter = settings.delimiter;
    reading.options.header = settings.header;
    // An input read whole is read by rank 0 while the other ranks wait, so the reader may use all
    // the node's cores and not just this rank's share.
    reading.options.threads = settings.threads > 0 ? settings.threads : node_cores();
    rank_input input;
    if (std::optional<int> status = read_ranks(context, reading, input)) return *status;
    install_stop_handlers(false);

    output_file set_file;
    output_file edges_file;
    std::optional<rank_problem> problem;
    // The files are opened before the peeling, so a path that can't be written is found before the
    // long work. attempt hands a failure back as a value, which lets rank 0 go on to the agreement
    // below rather than leave the others waiting there.
    if (context.rank == 0) problem = attempt([&] {
            if (!settings.output.empty() && settings.output != "-") open_output(set_file, settings.output);
            if (settings.edges == "-") open_standard_output(edges_file, "the edges to standard output");
            else if (!settings.edges.empty()) open_output(edges_file, settings.edges);
        });
    if (std::optional<int> status = agree_on_problems(context, problem)) return *status;
    kill_hook_read(context);
    if (context.ranks == 1)  // nothing to spread: densest's run on the whole graph
        return reported([&] {
            return prove_on_first_rank(settings, input, input.described, set_file, edges_file, program_start);
        });

    rank_work work;
    work.read_seconds = input.seconds;
    work.read_in_parts = !input.read_by_first_rank;
    work.read_bytes = input.bytes_sent;
    auto start = clock_type::now();
    rank_peeling peeling = peel_ranks(context, input.graph);
    work.peel_seconds = seconds_since(start);
    work.rounds = peeling.rounds;
    work.levels = peeling.level_k.size();
    work.peel_bytes = peeling.bytes_sent;
    work.most_bytes_in_a_round = peeling.most_bytes_in_a_round;
    // The other byte counts stay rank 0's own; this one becomes the largest of any rank, which is
    // what "at most" in the note claims.
    MPI_Allreduce(MPI_IN_PLACE, &work.most_bytes_in_a_round, 1, MPI_UINT64_T, MPI_MAX, context.comm);
    // The level totals are the same on every rank, so each computes the same bound and passes the
    // same core_k to gather_core without a broadcast.
    work.bound = bound_of(input.graph.n, input.graph.m, peeling);
    const first_bound& bound = work.bound;

    if (context.rank == 0) {
        // Each gathered edge is two 32-bit ids, 8 bytes, held while the core's graph is built from
        // them: a million edges need 8000000 bytes on top of core_input_bytes.
        const uint64_t needed = 8 * static_cast<uint64_t>(bound.core_edges) +
                                core_input_bytes(bound.core_vertices, bound.core_edges);
        const uint64_t allowed = settings.memory_budget != 0 ? settings.memory_budget : memory_left_bytes();
        if (needed > allowed)
            problem = rank_problem{"the " + std::to_string(bound.core_k) + "-core that must hold every densest set (" +
                                       std::to_string(bound.core_vertices) + " vertices, " +
                                       std::to_string(bound.core_edges) + " edges) needs " + mib(needed) +
                                       " on one rank, more than the " + mib(allowed) + " it may take; certified: " +
                                       "the densest density is at least " + fraction_text(bound.lower) + " (the " +
                                       std::to_string(bound.lower_k) + "-core) and at most " +
                                       std::to_string(bound.k_max) + " (the largest core number)",
                                   core_too_large_status};
    }
    // Only rank 0 can have found the core too large, but all ranks must learn of it here, or they
    // would enter the gather without it.
    if (std::optional<int> status = agree_on_problems(context, problem)) return *status;
    start = clock_type::now();
    gathered_core gathered = gather_core(context, input.graph, peeling.core_number, bound.core_k);
    work.gather_seconds = seconds_since(start);
    // Swapping with a temporary frees the core numbers' storage, which clear() would keep. With
    // the graph part dropped as well, the proof doesn't compete with them for memory.
    rank_peeling().core_number.swap(peeling.core_number);
    input.graph = rank_graph{};

    int status = 0;
    if (context.rank == 0)
        status = reported([&] {
            loaded_graph core = core_input(input, gathered.pairs, context.threads);
            return prove_on_first_rank(settings, input, core, set_file, edges_file, program_start);
        });
    // The other ranks wait here during the proof, then all return rank 0's status, so every
    // process exits alike.
    MPI_Bcast(&status, 1, MPI_INT, 0, context.comm);
    const uint64_t peak = peak_resident_bytes();
    std::vector<uint64_t> peaks(static_cast<size_t>(context.ranks), 0);
    MPI_Gather(&peak, 1, MPI_UINT64_T, peaks.data(), 1, MPI_UINT64_T, 0, context.comm);
    // The note follows an answer, complete (0) or stopped by a signal (above 128); after a failure
    // such as status 1 or 3 the problem line stands alone.
    if (context.rank == 0 && !settings.silent && (status == 0 || status > 128)) print_note(context, work, peaks);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const auto program_start = clock_type::now();
    int provided = 0;
    // FUNNELED is enough because only the main thread calls MPI; OpenMP threads just compute.
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    rank_context context;
    MPI_Comm_rank(context.comm, &context.rank);
    MPI_Comm_size(context.comm, &context.ranks);
    ::signal(SIGPIPE, SIG_IGN);
    int status = 1;
    try {
        status = run(context, argc, argv, program_start);
    } catch (const std::exception& error) {
        // A problem no rank can agree on (inside a collective step) ends the job.
        print_problem(error.what());
        // The other ranks may be blocked in a collective call this rank will never join, so
        // returning or finalizing could hang; the abort ends them all.
        MPI_Abort(context.comm, 1);
    }
    MPI_Finalize();
    return status;
}
