// The options densest-mpi takes from densest's, and its help text.
#include "mpi_options.h"

#include "output_file.h"

// run prints this on rank 0 with fputs, so a percent sign needs no doubling. It restates rules
// kept elsewhere and must change with them: the refused options in check_mpi_options, the default
// thread count in rank_threads, and status 4 in core_too_large_status.
const char* const mpi_help_text =
    "usage: mpirun -np R densest-mpi [OPTIONS] FILE\n"
    "\n"
    "densest over R MPI ranks: the same densest vertex set, proved optimal,\n"
    "with the graph spread over the ranks. The ranks read the graph, compute\n"
    "every vertex's core number in rounds they take together, and from the\n"
    "sizes of the k-cores the first lower bound; only the core that can hold\n"
    "a denser set is gathered on rank 0, which proves the optimum there with\n"
    "densest's minimum cuts. The answer (density, optimal, the largest\n"
    "densest set) is densest's on every input.\n"
    "\n"
    "Reading: a bin32 file (--format bin32, a regular file whose ids are\n"
    "dense) is read in parts, each rank its own range of records; so is a\n"
    "regular text file of integer ids (an edge list, or the native format\n"
    "under --format auto), each rank the lines that start in its own byte\n"
    "range. Every other input (names, sparse ids, Matrix Market, --format\n"
    "native, gzip, standard input) is read by rank 0 alone with densest's\n"
    "reader, which sends each rank its part.\n"
    "A single rank runs densest itself on the whole graph.\n"
    "\n"
    "Options (as densest's; see densest --help):\n"
    "  --format, --labels, --delimiter, --header   how FILE is read\n"
    "  --threads N        threads per rank (default: the cores of the node\n"
    "                     shared by its ranks, or OMP_NUM_THREADS); rank 0\n"
    "                     reads an input it reads whole on all the node's cores\n"
    "  --time-limit SEC   stop the proof with the best set so far\n"
    "  --memory-budget SIZE\n"
    "                     bytes the core gathered on rank 0 may take (default:\n"
    "                     what rank 0's machine has available); one rank holds\n"
    "                     the whole graph and gathers nothing\n"
    "  --output FILE      the set, one vertex per line ('-': standard output)\n"
    "  --edges FILE       the set's edges\n"
    "  --json             the summary as one JSON object\n"
    "  -q, --quiet        no progress (densest-mpi shows none)\n"
    "  --silent           and no notes (the note on the ranks' work)\n"
    "  --help, --version\n"
    "Not taken: --gap, --solver, --iterations and --trace (the certified\n"
    "gap would run on the gathered core, not on the graph).\n"
    "\n"
    "Files are written by rank 0 as densest writes them: to a temporary file\n"
    "renamed over the target once complete, so a run that fails, or a rank\n"
    "that dies, leaves the old file as it was.\n"
    "\n"
    "Exit status: as densest's (0 done, 1 input or files that cannot be used,\n"
    "2 usage, 3 a fault of the program, 128 + signal), and 4 when the core\n"
    "that must hold every densest set does not fit rank 0's memory: the line\n"
    "then gives the lower bound (the densest k-core) and the largest core\n"
    "number, an upper bound on every density.\n";

// Called after parse_options and before the graph is read, so a bad combination costs no work. The
// first rule broken is thrown, and run turns it into a usage message and status 2.
void check_mpi_options(const options& settings) {
    const options defaults;
    if (!settings.exact) throw usage_problem{"--gap is not taken by densest-mpi, which proves the optimum"};
    // Options are compared with their defaults, not with whether they were typed, so giving
    // --solver or --iterations its default value passes.
    if (settings.solver != defaults.solver || settings.iterations != defaults.iterations)
        throw usage_problem{"--solver and --iterations are not taken by densest-mpi, which proves the optimum"};
    if (!settings.trace.empty()) throw usage_problem{"--trace is not taken by densest-mpi"};
    if (settings.file.empty()) throw usage_problem{"no input: give a FILE, or '-' for standard input"};
    // The two arrays run in parallel: index i picks a path and the option name that its message
    // must show.
    const std::string* outputs[] = {&settings.output, &settings.edges};
    const char* names[] = {"--output", "--edges"};
    for (int i = 0; i < 2; ++i) {
        const std::string& path = *outputs[i];
        // An empty path means the output wasn't asked for, and '-' on either side is a standard
        // stream with no file to compare. Otherwise the finished output would be renamed over the
        // graph it was computed from.
        if (!path.empty() && path != "-" && settings.file != "-" && same_file(path, settings.file))
            throw usage_problem{std::string(names[i]) + " " + path + " names the input file"};
    }
    // Each output is renamed over its target in turn, set first, so with one shared target the
    // edges would replace the set.
    if (!settings.output.empty() && settings.output != "-" && !settings.edges.empty() && settings.edges != "-" &&
        same_file(settings.output, settings.edges))
        throw usage_problem{"--output and --edges name the same file " + settings.output};
    // The test above leaves out '-', so this pair needs its own. One '-' is fine: --output - with
    // --edges e.txt prints the set and writes the edges to the file, while two would mix vertices
    // and edges in one stream.
    if (settings.output == "-" && settings.edges == "-")
        throw usage_problem{"--output - and --edges - would both write to standard output"};
}
