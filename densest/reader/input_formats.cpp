// Telling the formats apart and handing the input to the reader of its
// format.
#include "input_formats.h"

#include <omp.h>

#include <stdexcept>
#include <string>

#include "format_readers.h"
#include "graph_builder.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "reader.h"
#include "record_weights.h"
#include "text_fields.h"

namespace {

// Blocks of 512 KiB, batches of four blocks a thread: at 15 threads a batch
// (30 MiB) stays in a 32 MiB last-level cache from its reading to its
// parsing, where larger ones went to memory and back in between.
constexpr size_t default_block_bytes = size_t{512} << 10;

// The formats that are recognised only to be refused with a way out:
// GML (its first line, comments aside, opens with the key graph, Creator
// or Version; no edge list starts with a word) and XML, GraphML above all.
// The message, or nullptr for text that is none of them.
const char* unread_format(std::string_view text) {
    // Only the first line that is neither blank nor a # comment is judged: each path past the skip
    // below returns, so an edge list costs one look at its opening line however long the text is.
    // Text with no such line gives nullptr and goes on to a reader.
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        const char* next = nullptr;
        const std::string_view line = line_at(p, end, next);
        p = next;
        size_t i = 0;
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') continue;
        const std::string_view rest = line.substr(i);
        const bool graphml = rest.substr(0, 8) == "<graphml";
        // A line opening with <graphml is enough by itself. An XML declaration says nothing of the
        // root element, so the first 65536 characters are searched for it; a root beyond them gets
        // the general XML message.
        if (graphml || rest.substr(0, 5) == "<?xml") {
            // The root element follows the declaration, within the first
            // few lines of any GraphML file.
            if (graphml || text.substr(0, 65536).find("<graphml") != std::string_view::npos)
                return "this is a GraphML file, which densest does not read; convert it to an edge list, for "
                       "instance with NetworkX: nx.write_edgelist(nx.convert_node_labels_to_integers("
                       "nx.read_graphml('IN.graphml')), 'OUT.txt', data=False)";
            return "this is an XML file, which densest does not read; convert it to an edge list (one 'u v' per "
                   "line)";
        }
        // The key ends at a blank or at an opening bracket, so both "graph [" and "graph[" give
        // the key graph. The whole word is compared afterwards, so a line starting with "graphs"
        // is not taken for GML.
        size_t stop = 0;
        while (stop < rest.size() && !is_blank(rest[stop]) && rest[stop] != '[') ++stop;
        const std::string_view key = rest.substr(0, stop);
        if (key == "graph" || key == "Creator" || key == "Version")
            return "this is a GML file, which densest does not read; convert it to an edge list of its labels "
                   "with densest-gml-to-edges IN.gml OUT.csv (tools/gml_to_edges.py)";
        return nullptr;
    }
    return nullptr;
}

// Hands the input to exactly one reader, which fills result. A format given by name is followed
// without looking at the text, except that the edge list formats are first tested for GML and XML;
// only automatic looks for the Matrix Market banner.
void read_input(input_source& source, const read_options& options, const reader_settings& settings,
                loaded_graph& result) {
    // The binary formats leave here, before a text_batches is put over the source, so their bytes
    // are never looked at as text.
    if (options.format == input_format::bin32 || options.format == input_format::bin32w)
        return read_bin32(source, settings, result);
    // A batch size given in the options wins, and 0 means four blocks a thread: 8 threads with 512
    // KiB blocks give 16 MiB. The cast makes the product a size_t one, and load_graph has already
    // raised the thread count to at least 1, so the count cannot make it zero.
    const size_t batch_bytes =
        options.batch_bytes != 0 ? options.batch_bytes : 4 * static_cast<size_t>(settings.threads) * settings.block_bytes;
    text_batches text(source, batch_bytes, settings.threads);
    const std::string_view start = text.peek_after_byte_order_mark();
    // Read as an edge list, these would fail on their first word.
    if (options.format == input_format::automatic || options.format == input_format::edge_list ||
        options.format == input_format::snap)
        if (const char* refusal = unread_format(start)) throw std::runtime_error(refusal);
    switch (options.format) {
        case input_format::native:
            return read_native(text, settings, result);
        case input_format::matrix_market:
            return read_matrix_market(text, settings, result);
        case input_format::edge_list:
        case input_format::snap:
        case input_format::automatic:
            if (options.format == input_format::automatic && starts_with_banner(start))
                return read_matrix_market(text, settings, result);
            // The format is passed on as it was given, so read_edge_list can still tell automatic,
            // edge_list and snap apart.
            return read_edge_list(text, settings, options.format, result);
        // Both have returned at the top of the function, so these labels are not reached.
        case input_format::bin32:
        case input_format::bin32w:
            break;
    }
}

// The field (from 0) of a --weight-column that weight_column_problem
// took; `name` is set when it names a column instead.
size_t weight_field_of(const std::string& column, std::string& name) {
    // Without a column the weights are in field 2, the third column, right after the two
    // endpoints. A number counts columns from 1, so "4" gives field 3. The subtraction relies on
    // weight_column_problem having refused numbers below 3: a 0 would wrap round.
    if (column.empty()) return 2;
    uint64_t number = 0;
    if (parse_unsigned(column, number) == number_status::ok) return static_cast<size_t>(number - 1);
    // Whatever parse_unsigned does not accept is a name. The 2 returned with it is no finding: a
    // non-empty name tells the reader settings that the column is chosen by name.
    name = column;
    return 2;
}

}  // namespace

// An empty result means the column can be used. Text that is no number passes here as a column
// name, by the same parse_unsigned test as in weight_field_of, so the two must keep agreeing on
// what a number is.
std::string weight_column_problem(const std::string& column) {
    uint64_t number = 0;
    if (column.empty() || parse_unsigned(column, number) != number_status::ok) return "";
    if (number < 3)
        return "--weight-column " + column + " is a column of the endpoints; the weights are in column 3 or later";
    if (number > max_record_fields)
        return "--weight-column " + column + " is past the " + std::to_string(max_record_fields) +
               " fields an edge record may have";
    return "";
}

// Skipped column names are reported ahead of a skipped line of counts when both flags are set.
const char* first_line_reading(const conversion_counts& counts) {
    if (counts.header_line_skipped) return "column names";
    if (counts.count_header_skipped) return "counts";
    return "edge";
}

// On an unknown name the result is false and format keeps its value; the other parse functions
// below do the same with theirs.
bool parse_format_name(const std::string& text, input_format& format) {
    if (text == "auto") format = input_format::automatic;
    else if (text == "native") format = input_format::native;
    else if (text == "edgelist") format = input_format::edge_list;
    else if (text == "snap") format = input_format::snap;
    else if (text == "mtx") format = input_format::matrix_market;
    else if (text == "bin32") format = input_format::bin32;
    else if (text == "bin32w") format = input_format::bin32w;
    else return false;
    return true;
}

// These are words for messages, not option spellings: edge_list and snap share one text, which
// parse_format_name would not take back.
const char* format_description(input_format format) {
    switch (format) {
        case input_format::native:
            return "native";
        case input_format::edge_list:
        case input_format::snap:
            return "edge list";
        case input_format::matrix_market:
            return "Matrix Market";
        case input_format::bin32:
            return "bin32";
        case input_format::bin32w:
            return "bin32w";
        case input_format::automatic:
            break;
    }
    return "auto";
}

bool parse_label_mode(const std::string& text, label_mode& mode) {
    if (text == "auto") mode = label_mode::automatic;
    else if (text == "numeric") mode = label_mode::numeric;
    else if (text == "string") mode = label_mode::names;
    else return false;
    return true;
}

// A tab can be given as the word or as the character itself, and the comma and semicolon likewise.
bool parse_delimiter(const std::string& text, field_delimiter& delimiter) {
    if (text == "auto") delimiter = field_delimiter::automatic;
    else if (text == "blank") delimiter = field_delimiter::blank;
    else if (text == "," || text == "comma") delimiter = field_delimiter::comma;
    else if (text == "tab" || text == "\t") delimiter = field_delimiter::tab;
    else if (text == ";" || text == "semicolon") delimiter = field_delimiter::semicolon;
    else return false;
    return true;
}

// Each text returned here is one that parse_delimiter reads back as the same delimiter; keep the
// two in step.
const char* delimiter_name(field_delimiter delimiter) {
    switch (delimiter) {
        case field_delimiter::comma:
            return ",";
        case field_delimiter::tab:
            return "tab";
        case field_delimiter::semicolon:
            return ";";
        case field_delimiter::blank:
            return "blank";
        case field_delimiter::automatic:
            break;
    }
    return "auto";
}

// Unlike delimiter_name, this describes automatic as blank-separated, the same as blank.
const char* delimiter_description(field_delimiter delimiter) {
    switch (delimiter) {
        case field_delimiter::comma:
            return "comma-separated";
        case field_delimiter::tab:
            return "tab-separated";
        case field_delimiter::semicolon:
            return "semicolon-separated";
        case field_delimiter::blank:
        case field_delimiter::automatic:
            break;
    }
    return "blank-separated";
}

bool parse_header_mode(const std::string& text, header_mode& mode) {
    if (text == "auto") mode = header_mode::automatic;
    else if (text == "yes") mode = header_mode::yes;
    else if (text == "no") mode = header_mode::no;
    else return false;
    return true;
}

// Names are used when the graph has them; otherwise the vertex is shown by its id in the input,
// not by its dense id u.
std::string vertex_text(const loaded_graph& input, int64_t u) {
    if (!input.names.empty()) return std::string(input.names.name(u));
    return std::to_string(original_id(input, u));
}

namespace {

// n, m and the counts of what was dropped, once the graph is built.
void take_built_graph(loaded_graph& result, int64_t n, const simplification& dropped) {
    // The edge count is read from result.graph, so the graph must be in place before this is
    // called. When the limit is passed, the throw comes before n, m and the counts are set.
    const int64_t m = edge_count(result.graph);
    if (m > max_edge_count)
        throw std::runtime_error("the graph has " + std::to_string(m) + " edges; at most " +
                                 std::to_string(max_edge_count) + " are supported");
    result.n = n;
    result.m = m;
    result.counts.self_loops = dropped.self_loops;
    result.counts.repeated_pairs = dropped.repeated_pairs;
}

// Every run at the scale 10^decimals, and 32 bits wide where it fits.
void scale_and_narrow(std::vector<weight_run>& runs, int decimals, int threads) {
    // An exception must not leave the body of an OpenMP loop, so each run is worked on through
    // failure, and what went wrong is thrown again only after the loop has ended.
    parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(runs.size(), 1, threads)) schedule(dynamic, 1)
    for (size_t k = 0; k < runs.size(); ++k)
        failure.run([&] {
            // Rescaling comes first because it can make the units larger: 50000000 fits 32 bits,
            // but at two more decimals it is 5000000000, which does not. Narrowing first would
            // judge the wrong values.
            runs[k].rescale(decimals);
            runs[k].narrow();
        });
    failure.rethrow();
}

void refuse_no_vertices(int64_t n) {
    if (n == 0) throw std::runtime_error("the input holds no vertices");
}

}  // namespace

// Without weights this builds the plain graph. With them, the runs are brought to one scale and
// passed to finish_weighted_graph, and the caller's vector of runs ends empty.
void finish_graph(loaded_graph& result, int64_t n, record_chunks& records, int threads, list_sizes* counted,
                  std::vector<weight_run>* weights) {
    refuse_no_vertices(n);
    if (weights != nullptr) {
        // One number of decimals has to be settled before units from different runs can be added.
        // With 2 decimals, a weight of 3 becomes 300 and 1.25 becomes 125, at a scale of 100. The
        // total is checked for that scale before the runs are changed.
        const int decimals = common_decimals(*weights);
        check_total_weight(*weights, decimals);
        scale_and_narrow(*weights, decimals, threads);
        // The stored_weights object only refers to the runs, and the build may cut them as it
        // goes, so they must stay alive until this call returns.
        finish_weighted_graph(result, n, records, stored_weights(*weights), power_of_ten(decimals), threads, counted);
        // Swapping with an empty vector gives the memory back, where clear would keep the
        // capacity.
        std::vector<weight_run>().swap(*weights);
        return;
    }
    simplification dropped;
    result.graph = build_simple_graph(n, records, threads, dropped, counted);
    take_built_graph(result, n, dropped);
}

void finish_weighted_graph(loaded_graph& result, int64_t n, record_chunks& records,
                           const record_weight_chunks& weights, uint64_t scale, int threads, list_sizes* counted) {
    refuse_no_vertices(n);
    simplification dropped;
    // The weights are reset before the scale is set, and the scale is set here because
    // build_weighted_graph leaves it as it is.
    result.weights = graph_weights();
    result.weights.scale = scale;
    result.graph = build_weighted_graph(n, records, weights, threads, dropped, result.weights, counted);
    take_built_graph(result, n, dropped);
}

// The options are checked and turned into settings before the source is opened over fd, so a bad
// combination is refused before any input is read.
loaded_graph load_graph(int fd, const read_options& options) {
    loaded_graph result;
    reader_settings settings;
    settings.threads = std::max(1, options.threads);
    settings.block_bytes = options.block_bytes != 0 ? options.block_bytes : default_block_bytes;
    settings.labels = options.labels;
    settings.delimiter = options.delimiter;
    settings.header = options.header;
    // bin32w records carry weights, so that format turns them on even without the weighted option.
    // The column checks below test the option itself, so a weight column given with bin32w alone
    // is refused.
    settings.weighted = options.weighted || options.format == input_format::bin32w;
    if (options.format == input_format::bin32 && options.weighted)
        throw std::runtime_error("bin32 records hold no weights; weighted records are --format bin32w");
    if (options.weighted) {
        const std::string problem = weight_column_problem(options.weight_column);
        if (!problem.empty()) throw std::runtime_error(problem);
        settings.weight_field = weight_field_of(options.weight_column, settings.weight_column_name);
        // A column can be found by name only in a header line, so a name together with a header
        // mode of no is a contradiction; a column number is fine there.
        if (!settings.weight_column_name.empty() && options.header == header_mode::no)
            throw std::runtime_error("--weight-column " + options.weight_column +
                                     " names a column of the header line, and --header no says there is none");
    } else if (!options.weight_column.empty()) {
        throw std::runtime_error("--weight-column chooses the column of the weights read under --weighted");
    }
    input_source source(fd, options.format != input_format::bin32 && options.format != input_format::bin32w, options.after_read, options.between_reads,
                        options.bytes_read);
    // The size is taken only from a source with random access; for others input_bytes keeps its
    // default.
    if (source.random_access()) settings.input_bytes = source.size();
    try {
        result.gzip = source.gzip();
        read_input(source, options, settings, result);
        // This is inside the try so that a failure in finishing also goes through the test for a
        // changed file.
        source.finish();
    } catch (const std::exception&) {
        // What was read may never have been the file.
        if (source.changed()) throw std::runtime_error("the file changed while it was read");
        // A bare throw passes on the original exception with its own type and message.
        throw;
    }
    return result;
}
