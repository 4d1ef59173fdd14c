// Parsing densest's options. Every option is checked before anything is
// read, so a usage error costs nothing.
#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

// Turns the command line into an options value, or throws usage_problem with the message to show.
// parse_options sorts the arguments into the input file, flags (set_flag) and options with a value
// (set_value_option), which use the small parsers above them for numbers and sizes. Rules that
// involve several options are checked only after the last argument, so the order on the command
// line does not matter to them. The help text repeats by hand the names, ranges and exclusions
// that the code below checks, so a change to one needs the same change in the other.
const char* const help_text =
    "usage: densest [OPTIONS] [FILE]\n"
    "\n"
    "Finds a densest vertex set (most edges per vertex) of the graph in FILE,\n"
    "or standard input when FILE is '-' or absent (and standard input is not a\n"
    "terminal), and proves that its density is the optimum: a greedy peeling\n"
    "gives the first set, and minimum cuts on the core that must hold every\n"
    "densest set either find a denser one or prove that none exists. The set\n"
    "reported is then the largest densest set (the union of all of them).\n"
    "With --gap, it runs a solver instead and proves only how close the density\n"
    "is: every iteration gives a lower bound (the density of a set found) and\n"
    "an upper bound that no set can exceed; the set is called optimal only when\n"
    "the two are equal exactly (as without edges, where both are 0).\n"
    "\n"
    "Input (gzip-compressed or not; self-loops and repeated pairs are dropped):\n"
    "  --format auto|native|edgelist|snap|mtx|bin32|bin32w\n"
    "                     native: 'n m' then m lines 'u v' with ids 0..n-1;\n"
    "                     edgelist: one edge 'u v' per line, ids or names,\n"
    "                     '#' and '%' comment lines, up to 14 extra columns\n"
    "                     ignored, CSV quotes, a first line of column names\n"
    "                     skipped (--header);\n"
    "                     snap: edgelist, and a first line 'N M' is skipped as\n"
    "                     counts when the ids fit N vertices (as under auto);\n"
    "                     mtx: Matrix Market coordinate file (1-based);\n"
    "                     bin32: pairs of little-endian 32-bit ids, no header\n"
    "                     (vertex u is id u; sparse ids: the ids that occur);\n"
    "                     bin32w: the same, each pair followed by its weight,\n"
    "                     a little-endian unsigned 32-bit integer (weighted).\n"
    "                     auto (default) tells the text formats apart.\n"
    "                     Lines end at LF, CR or CRLF in every text format.\n"
    "  --labels auto|numeric|string\n"
    "                     edge-list fields are ids (numeric) or vertex names\n"
    "                     (string); auto: names once a field is not an id\n"
    "  --delimiter auto|,|tab|;|blank\n"
    "                     what separates edge-list fields: one comma, tab or\n"
    "                     semicolon (blanks inside a field are part of it,\n"
    "                     trimmed at its ends), or runs of blanks; auto\n"
    "                     (default), from the first 10 data lines: ',' or\n"
    "                     ';' when on most of them, else tab when on all,\n"
    "                     else blanks; the summary names it\n"
    "  --header auto|yes|no\n"
    "                     the edge list's first line is column names (yes),\n"
    "                     an edge (no); auto (default): names when they are\n"
    "                     the usual ones, stand above ids, hold a non-number\n"
    "                     where the other lines have numbers, or occur\n"
    "                     nowhere else; the summary says which\n"
    "Weights (exact: integers, decimals like 0.25 and exponents like 1e-3 are\n"
    "the numbers they write; negative weights are refused, as they make the\n"
    "problem NP-hard):\n"
    "  --weighted         an edge list's third field is the edge's weight; a\n"
    "                     Matrix Market file's values (real or integer) are;\n"
    "                     native: 'n m' then m lines 'u v w'. Repeated pairs\n"
    "                     add their weights; a self-loop's weight goes to its\n"
    "                     vertex. Density: (edge weights + vertex weights) of\n"
    "                     the set over its number of vertices\n"
    "  --weight-column N|NAME\n"
    "                     the edge list's weights are in column N (from 1, at\n"
    "                     least 3), or the column NAME of its header line\n"
    "  --vertex-weights FILE\n"
    "                     lines 'vertex weight' (the vertex as the input names\n"
    "                     it); a vertex not given weighs 0\n"
    "Exact mode (the default):\n"
    "  --memory-budget SIZE\n"
    "                     memory the minimum cuts may take, in bytes or with K,\n"
    "                     M or G (default: what the machine has available); a\n"
    "                     core that needs more falls back to the certified gap\n"
    "Certified gap (with --gap, or as that fallback):\n"
    "  --gap EPS          stop once (upper - lower) / upper <= EPS, EPS from 0 to 1\n"
    "                     (default 1e-4)\n"
    "  --solver fista|fista-parallel|frankwolfe   (default fista-parallel)\n"
    "  --iterations N     at most N iterations (default 1000)\n"
    "Dense regions (instead of the single set, each proved by a minimum cut):\n"
    "  --decompose        the density decomposition: nested levels B1, B2, ...,\n"
    "                     the whole graph last, B1 the largest densest set and\n"
    "                     each next level adding the vertices that add the most\n"
    "                     edges per vertex (the most of them among equals);\n"
    "                     each level's density (edges added / vertices added,\n"
    "                     an exact fraction, strictly decreasing) proved by a\n"
    "                     minimum cut. With weights: the weight added (edges'\n"
    "                     and vertices') per vertex added.\n"
    "                     --output writes 'vertex level' lines\n"
    "  --levels L         the same, stopping after the L densest levels\n"
    "  --top K            K disjoint sets: each the largest densest set of the\n"
    "                     graph left once the sets before (and their edges) are\n"
    "                     removed, each proved; fewer when no edge is left.\n"
    "                     With weights: weighted densities, a set's vertex\n"
    "                     weights leaving with it; fewer when the graph left\n"
    "                     weighs nothing. --output writes 'vertex rank' lines,\n"
    "                     --edges 'u v rank' lines (each set's edges). With\n"
    "                     --gap, every set is found by the certified gap on\n"
    "                     the graph left and carries its bounds\n"
    "  A set whose minimum cut needs more than --memory-budget is found by the\n"
    "  certified gap instead (--solver, --iterations, --gap) and carries its\n"
    "  bounds. The decomposition ends at a level whose cut needs more: it holds\n"
    "  the vertices left, with the density they add and an upper bound (a first\n"
    "  level: the certified gap's set). The summary says which are proved.\n"
    "  --trace is for the single set; the decomposition takes no --gap, --edges.\n"
    "Both:\n"
    "  --time-limit S     stop S seconds after the start (reading is not cut\n"
    "                     short) with the best set so far\n"
    "  --threads N        at most N threads, 1 to 1024 (default: one per core);\n"
    "                     a run uses one per 100000 edges up to that number,\n"
    "                     at most two under a tight ulimit -v.\n"
    "                     OMP_NUM_THREADS works too\n"
    "Output:\n"
    "  --output FILE      write the set, one original vertex id per line; '-' is\n"
    "                     standard output (the summary then goes to standard\n"
    "                     error). FILE is replaced only once it is complete,\n"
    "                     keeping its owner and permissions: a FILE you may not\n"
    "                     write, or that cannot be replaced so (no temporary\n"
    "                     file can be made in its folder, or another user owns\n"
    "                     it), is refused before solving\n"
    "  --trace FILE       write a CSV: iteration,seconds,lower,upper,gap (exact\n"
    "                     mode: line 0 the peeling, line k the k-th minimum cut);\n"
    "                     '-' and FILE as for --output; a line that cannot be\n"
    "                     written ends the run\n"
    "  --edges FILE       write the set's edges (both ends in the set), one per\n"
    "                     line: the two ends as the input named them, separated\n"
    "                     by a tab (a name with a comma, a semicolon, a double\n"
    "                     quote first or a blank at an end in double quotes, as\n"
    "                     densest reads it back); '-' and FILE as for --output\n"
    "  --json             print the summary as one JSON object\n"
    "  --quiet            no progress on standard error\n"
    "  --silent           no progress and no notes; errors are still shown\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "The first Ctrl-C (SIGINT) or SIGTERM stops the run within a fraction of a\n"
    "second, inside the current step, and writes the best set so far (or the\n"
    "complete result, when the run was complete); a second one ends the program\n"
    "at once. While the graph is read, a signal ends the program at once.\n"
    "\n"
    "Exit status: 0 done, 1 unusable input or file, 2 usage error, 3 a result\n"
    "that failed its own check (a fault of the program), 130 or 143 after\n"
    "SIGINT or SIGTERM.\n";

// Both ends are allowed: 0 asks for equal bounds, 1 accepts any gap up to the whole upper bound.
// NaN fails both comparisons and is refused.
bool usable_gap(double gap) { return gap >= 0.0 && gap <= 1.0; }

// The inverse of set_solver: the names returned here are the ones it accepts, so a new solver has
// to be added to both. The last case leaves the switch for the final return, so every path returns
// a string.
const char* solver_name(solver_kind solver) {
    switch (solver) {
        case solver_kind::fista:
            return "fista";
        case solver_kind::fista_parallel:
            return "fista-parallel";
        case solver_kind::frankwolfe:
            break;
    }
    return "frankwolfe";
}

namespace {

// Accepts decimal digits that make up the rest of the text and a value from low to high, both
// included. On failure it returns false and leaves value as it was, so the caller can build its
// message from the text.
bool parse_whole_int(const std::string& text, long long low, long long high, long long& value) {
    // strtoll itself would skip a leading blank and take a sign, so these are refused before it
    // runs.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    // strtoll reports overflow only through errno and never clears it, so an old error left there
    // would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // end must have reached the end of the text: for "12x" it stops at the x and for "1e3" at the
    // e, and both are refused instead of being read as 12 and 1.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// A whole number of bytes, optionally with a binary suffix K, M or G.
bool parse_size(const std::string& text, uint64_t& value) {
    // strtoull accepts a minus sign and wraps the result, so "-1" would become the largest 64-bit
    // value; asking for a digit first rules that out.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    int shift = 0;
    // The suffixes are powers of 1024, written as shifts: "512M" is 512 << 20 = 536870912 bytes.
    if (*end == 'K' || *end == 'k') shift = 10;
    else if (*end == 'M' || *end == 'm') shift = 20;
    else if (*end == 'G' || *end == 'g') shift = 30;
    // Steps over the suffix so that the check below sees what follows it: "4K" ends there, while
    // "4KB" still has a B and is refused.
    if (shift != 0) ++end;
    // The shift must not push bits out at the top, so the number is compared with the largest one
    // that still fits after it: with G that is 2^34 - 1 = 17179869183. Without a suffix the limit
    // is the full 64-bit range and errno alone catches overflow. Zero is refused as well.
    if (errno != 0 || *end != '\0' || parsed == 0 || parsed > (~0ULL >> shift)) return false;
    value = static_cast<uint64_t>(parsed) << shift;
    return true;
}

// A finite number of at least 0, or nothing.
bool parse_nonnegative(const std::string& text, double& value) {
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod also reads "nan" and "inf". The negated comparison catches NaN, which a plain parsed
    // < 0.0 would let through, and isfinite catches infinity. An overflow such as "1e999" sets
    // errno.
    if (text.empty() || errno != 0 || *end != '\0' || !(parsed >= 0.0) || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Matches the whole name, case included. The names have to stay the same as those solver_name
// returns.
void set_solver(const std::string& name, options& result) {
    if (name == "fista") result.solver = solver_kind::fista;
    else if (name == "fista-parallel") result.solver = solver_kind::fista_parallel;
    else if (name == "frankwolfe") result.solver = solver_kind::frankwolfe;
    else throw usage_problem{"unknown solver '" + name + "' (fista, fista-parallel, frankwolfe)"};
}

// Checks one option's value and stores it in result, or throws usage_problem. It is called once
// per occurrence, so when an option is repeated the last value wins: --gap 0.1 --gap 0.01 leaves
// 0.01. A field may already be written when the throw comes, which does no harm because
// parse_options then returns no result.
void set_value_option(const std::string& option, const std::string& value, options& result) {
    long long parsed = 0;
    if (option == "--format") {
        if (!parse_format_name(value, result.format))
            throw usage_problem{"unknown format '" + value + "' (auto, native, edgelist, snap, mtx, bin32, bin32w)"};
    } else if (option == "--labels") {
        if (!parse_label_mode(value, result.labels))
            throw usage_problem{"unknown labels '" + value + "' (auto, numeric, string)"};
    } else if (option == "--delimiter") {
        if (!parse_delimiter(value, result.delimiter))
            throw usage_problem{"unknown delimiter '" + value + "' (',', tab, ';', blank, auto)"};
    } else if (option == "--header") {
        if (!parse_header_mode(value, result.header))
            throw usage_problem{"unknown header '" + value + "' (yes, no, auto)"};
    } else if (option == "--weight-column") {
        if (value.empty()) throw usage_problem{"--weight-column needs a column number or name"};
        // An empty string back means the column is acceptable; otherwise it is the message to
        // show. The value is kept as text because it may be a number or a name, and parse_options
        // tells the two apart once --header is known.
        const std::string problem = weight_column_problem(value);
        if (!problem.empty()) throw usage_problem{problem};
        result.weight_column = value;
    } else if (option == "--vertex-weights") {
        if (value.empty()) throw usage_problem{"--vertex-weights needs a file name"};
        result.vertex_weights = value;
    } else if (option == "--solver") {
        set_solver(value, result);
    } else if (option == "--iterations") {
        // 0 is allowed here, unlike for --threads, --levels and --top, which start at 1.
        if (!parse_whole_int(value, 0, INT_MAX, parsed))
            throw usage_problem{"--iterations needs a whole number from 0 to " + std::to_string(INT_MAX) +
                                ", not '" + value + "'"};
        result.iterations = parsed;
    } else if (option == "--threads") {
        if (!parse_whole_int(value, 1, max_thread_option, parsed))
            throw usage_problem{"--threads needs a whole number from 1 to " + std::to_string(max_thread_option) +
                                ", not '" + value + "'"};
        // The cast comes after the range check, so it narrows only a value known to lie between 1
        // and max_thread_option.
        result.threads = static_cast<int>(parsed);
    } else if (option == "--gap") {
        // parse_nonnegative rules out negative and non-finite numbers and usable_gap adds the
        // upper end, so "2" passes the first test and fails the second.
        if (!parse_nonnegative(value, result.gap) || !usable_gap(result.gap))
            throw usage_problem{"--gap needs a relative gap from 0 to 1, not '" + value + "'"};
        // Giving --gap at all is what leaves exact mode, even when its value equals the default or
        // is 0.
        result.exact = false;
    } else if (option == "--memory-budget") {
        if (!parse_size(value, result.memory_budget))
            throw usage_problem{"--memory-budget needs a size above 0 in bytes, or with K, M or G, not '" + value +
                                "'"};
    } else if (option == "--time-limit") {
        // parse_nonnegative accepts 0, so a limit of zero seconds has to be refused separately.
        if (!parse_nonnegative(value, result.time_limit) || result.time_limit == 0.0)
            throw usage_problem{"--time-limit needs a number of seconds above 0, not '" + value + "'"};
    } else if (option == "--levels" || option == "--top") {
        if (!parse_whole_int(value, 1, INT32_MAX, parsed))
            throw usage_problem{option + " needs a whole number from 1 to " + std::to_string(INT32_MAX) + ", not '" +
                                value + "'"};
        // --levels turns on the decomposition too, so it needs no --decompose beside it and the
        // checks in parse_options that test decompose cover both options.
        if (option == "--levels") {
            result.levels = parsed;
            result.decompose = true;
        } else {
            result.top = parsed;
        }
    } else if (option == "--output" || option == "--trace" || option == "--edges") {
        // The nested conditional below selects the field itself, not a copy, so the assignment
        // writes straight into result. "-" is stored like any other name.
        if (value.empty()) throw usage_problem{option + " needs a file name"};
        (option == "--output" ? result.output : option == "--trace" ? result.trace : result.edges) = value;
    } else {
        // Reached by an unknown option written as --name=value: parse_options asks takes_value
        // only when the value is a separate argument.
        throw usage_problem{"unknown option " + option};
    }
}

// Tells parse_options whether the next argument belongs to this option. The list must name the
// same options as set_value_option: one handled there but absent here would work as --name=value
// and be refused as unknown when written --name value.
bool takes_value(const std::string& option) {
    for (const char* name :
         {"--format", "--labels", "--delimiter", "--header", "--weight-column", "--vertex-weights", "--solver",
          "--iterations", "--threads", "--gap", "--memory-budget", "--time-limit", "--output", "--trace", "--edges",
          "--levels", "--top"})
        if (option == name) return true;
    return false;
}

// Returns false when `option` is not a flag.
bool set_flag(const std::string& option, options& result) {
    // The names must match in full. --silent sets quiet as well, so code that tests quiet alone
    // also holds back its output under --silent.
    if (option == "--help" || option == "-h") result.help = true;
    else if (option == "--version") result.version = true;
    else if (option == "--json") result.json = true;
    else if (option == "--decompose") result.decompose = true;
    else if (option == "--weighted") result.weighted = true;
    else if (option == "--quiet" || option == "-q") result.quiet = true;
    else if (option == "--silent") result.quiet = result.silent = true;
    else return false;
    return true;
}

}  // namespace

// Goes through the arguments once, then checks the combinations. It throws usage_problem at the
// first fault found, so a command line with several faults reports one of them.
options parse_options(int argc, char** argv) {
    options result;
    bool files_only = false;
    for (int k = 1; k < argc; ++k) {
        std::string argument = argv[k];
        // A lone "-" is a file name here, not an option, and after "--" everything is, so "--
        // -graph.txt" reads the file -graph.txt.
        if (files_only || argument == "-" || argument.empty() || argument[0] != '-') {
            if (!result.file.empty()) throw usage_problem{"more than one input file given"};
            result.file = argument;
            continue;
        }
        // Only the first "--" gets here; a second one is caught by the files_only test above and
        // taken as a file name.
        if (argument == "--") {
            files_only = true;
            continue;
        }
        // --name=value as well as --name value.
        const size_t equals = argument.find('=');
        // rfind with position 0 tests whether the argument starts with "--", so short options such
        // as -q are never split. The first '=' is the one that counts: "--output=a=b" gives the
        // option --output and the value "a=b".
        const bool inline_value = argument.rfind("--", 0) == 0 && equals != std::string::npos;
        std::string value = inline_value ? argument.substr(equals + 1) : std::string();
        // Must follow the line that copies the value, because this cuts it off the argument. What
        // is left is the bare option name that set_flag and set_value_option compare with.
        if (inline_value) argument.resize(equals);
        // Flags are tried first, so that one followed by a file name, as in "--json graph.txt",
        // does not swallow that name as its value.
        if (set_flag(argument, result)) {
            if (inline_value) throw usage_problem{"option " + argument + " takes no value"};
            continue;
        }
        if (!inline_value) {
            // Asked before looking for a next argument, so an unknown option at the end of the
            // line is reported as unknown and not as lacking a value.
            if (!takes_value(argument)) throw usage_problem{"unknown option " + argument};
            if (k + 1 >= argc) throw usage_problem{"option " + argument + " needs a value"};
            // Moves k past the value so that the loop does not take it for the input file. The
            // value is used whatever it looks like: "--output -" stores "-", and "--output --json"
            // stores "--json" as the file name.
            value = argv[++k];
        }
        set_value_option(argument, value, result);
    }
    // Only names are refused for the other formats; --labels numeric and auto pass with any of
    // them.
    if (result.labels == label_mode::names && result.format != input_format::automatic &&
        result.format != input_format::edge_list && result.format != input_format::snap)
        throw usage_problem{"--labels string needs an edge list (--format auto, edgelist or snap)"};
    // The automatic format counts as an edge list, since the input has not been looked at yet and
    // may turn out to be one. An option that needs an edge list is refused only when --format
    // explicitly names another kind.
    const bool edge_list = result.format == input_format::automatic || result.format == input_format::edge_list ||
                           result.format == input_format::snap;
    if (result.delimiter != field_delimiter::automatic && !edge_list)
        throw usage_problem{"--delimiter needs an edge list (--format auto, edgelist or snap)"};
    if (result.header != header_mode::automatic && !edge_list)
        throw usage_problem{"--header needs an edge list (--format auto, edgelist or snap)"};
    // Each level is found from the levels proved before it, so a level
    // found by the certified gap would leave the next ones undefined: the
    // decomposition takes the gap only where a cut does not fit. A top set
    // is one of the graph left, so the gap applies to every round. The
    // trace is one run's bounds, and the regions are many runs.
    const char* regions = result.decompose ? "--decompose" : result.top > 0 ? "--top" : nullptr;
    // decompose is also set by --levels, hence its mention in the message: "--levels 3 --top 2"
    // ends here.
    if (result.decompose && result.top > 0) throw usage_problem{"--decompose (or --levels) and --top exclude each other"};
    // In this parser only --gap clears exact, so this refuses --gap together with --decompose or
    // --levels in either order.
    if (result.decompose && !result.exact)
        throw usage_problem{"--decompose is exact: no --gap (it falls back to the gap only where a cut does not fit "
                            "--memory-budget)"};
    // regions is null for the single set, where --trace is allowed. With --levels the message
    // names --decompose, as both set the same field.
    if (regions != nullptr && !result.trace.empty()) throw usage_problem{std::string(regions) + " writes no --trace"};
    // --top is not refused here: its sets can have their edges written.
    if (result.decompose && !result.edges.empty()) throw usage_problem{"--decompose writes no --edges"};
    // --weight-column does not switch weights on by itself; without --weighted the run stops here
    // instead of ignoring the column.
    if (!result.weight_column.empty() && !result.weighted)
        throw usage_problem{"--weight-column needs --weighted"};
    if (!result.weight_column.empty() && !edge_list)
        throw usage_problem{"--weight-column needs an edge list (--format auto, edgelist or snap)"};
    // A value made of digits alone is a column number and needs no header line, so
    // "--weight-column 4 --header no" passes. "--weight-column cost --header no" is refused,
    // because without a header line there is nothing to look the name up in.
    if (result.header == header_mode::no && !result.weight_column.empty() &&
        result.weight_column.find_first_not_of("0123456789") != std::string::npos)
        throw usage_problem{"--weight-column " + result.weight_column +
                            " names a column of the header line, and --header no says there is none"};
    // Only the explicit bin32 format conflicts with --weighted; with bin32w, or with the automatic
    // format, the combination passes.
    if (result.weighted && result.format == input_format::bin32)
        throw usage_problem{"bin32 records hold no weights; weighted records are --format bin32w"};
    return result;
}
