// Edge lists, read in parallel; under --format auto also the files that
// have the native shape, which are read as native.
//
// The rules (README, "Formats"): one record a line, its first two fields
// the endpoints, fields cut at runs of blanks or at the file's delimiter
// (told once from its first lines, or given; CSV quoting taken), further
// fields counted and ignored, up to max_record_fields; '#' and '%' lines
// are comments. Fields are integer ids, or vertex names (--labels; auto:
// names as soon as one field is not an id, an id being digits without a
// leading zero, below 2^64). The first record line may instead be a header
// of column names (--header), or (auto and snap, ids) a count header "N M";
// both are told at the end, once the whole file is known. A line ends at an
// LF, a CR or a CRLF pair.
//
// In parallel:
//   1. the lines up to the first record line are read on one thread and
//      that line is kept aside;
//   2. each block of a batch reads its records (ids as numbers, or names
//      numbered within the block), counts its lines, and stops at its
//      first problem; under auto it also sees whether its lines fit the
//      native shape;
//   3. in file order, the blocks' line counts give line numbers, and the
//      native shape is followed from block to block: the first problem is
//      reported at once unless the file may still be native, where a
//      one-field line is a reference load;
//   4. at the end the first line is decided, and the ids or names are
//      numbered densely in ascending order and built into the graph.
#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "format_readers.h"
#include "graph_builder.h"
#include "id_column_records.h"
#include "memory_check.h"
#include "memory_limit.h"
#include "name_ids.h"
#include "native_messages.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "plain_lines.h"
#include "reader.h"
#include "text_fields.h"
#include "vertex_ids.h"
#include "weight_text.h"

namespace {

bool leading_zero(std::string_view field) { return field.size() > 1 && field[0] == '0'; }

// Ids as names: each id's decimal text, numbered in `names`.
id_column named_ids(const id_column& ids, local_names& names) {
    id_column named;
    for (size_t i = 0; i < ids.size(); ++i) named.push_back(names.id_of(std::to_string(ids[i])));
    return named;
}

struct parsed_fields {
    number_status status[2] = {number_status::not_a_number, number_status::not_a_number};
    uint64_t value[2] = {0, 0};
};

// What one block makes of the native shape: lines of two ids ("edge
// lines"), then one-field lines (reference loads); blank lines anywhere.
struct shape_of_block {
    bool broken = false;          // a line of neither kind, or an edge line after a one-field line
    bool one_field_lines = false;
    int64_t edge_lines = 0;
    uint64_t largest = 0;         // of the ids on edge lines
    int64_t tail_start = 0;       // the first line after the block's last edge line (index in the block)
    int64_t tail_bad = -1;        // the first line from there on that is no reference value
    int tail_problem = 0;
};

struct edge_block {
    id_column ids;        // two a record: the ids, or numbers of `names` when named
    id_column shape_ids;  // the ids of the edge lines, when named while the native shape held
    bool named = false;
    local_names names;
    int64_t breaks = 0;                // line breaks in the block
    int64_t lines = 0;                 // lines in the block (a last one without a break included)
    int64_t comments = 0;
    int64_t extra = 0;
    // Records with a third field, and those of them where it is a number.
    int64_t third_numbers = 0;
    int64_t third_others = 0;
    bool failed = false;
    int64_t error_index = 0;           // the line of the problem, counted in the block from 0
    std::string problem;
    shape_of_block shape;
    bool sizes_counted = false;  // its native records are in the list sizes
    int64_t self_loops = 0;      // among them
    weight_run weights;          // weighted: one a record
};

struct first_line {
    bool present = false;
    int64_t line = 0;
    size_t count = 0;
    std::vector<std::string> fields;  // all of them (up to max_record_fields + 1)
    std::string text[2];
    bool is_id[2] = {false, false};  // an integer id (for the mode)
    uint64_t id[2] = {0, 0};
};

// What a block needs to know, the same for all blocks.
struct block_rules {
    label_mode labels;
    field_delimiter delimiter;  // blank, comma, tab or semicolon
    bool shape;                 // follow the native shape
    bool weighted;
    size_t weight_field;        // from 0
};

// The weight field of a record, from its fields.
std::string_view weight_text(const edge_fields& fields, size_t weight_field) {
    return weight_field < 3 ? fields.field[weight_field] : fields.chosen;
}

// A record under --weighted without its weight field.
std::string missing_weight(size_t weight_field, size_t count) {
    return "expected a weight in field " + std::to_string(weight_field + 1) + ", found " + std::to_string(count) +
           " fields";
}

class block_reader {
public:
    block_reader(const block_rules& rules, edge_block& out) : rules_(rules), out_(out) {}

    void read(const text_span& block) {
        int64_t index = 0;
        bool records_done = false;  // after a problem only the native shape is followed
        for (const char* p = block.begin; p < block.end; ++index) {
            if (!records_done && plain_lines(p, block.end, index) && p == block.end) break;
            const char* next = nullptr;
            const std::string_view line = line_at(p, block.end, next);
            out_.breaks += broke_before(next) ? 1 : 0;
            p = next;
            edge_fields fields;
            const char* split_problem = nullptr;
            const bool comment = is_comment(line);
            if (!comment)
                split_problem = split_edge_fields(line, rules_.delimiter, fields, scratch_, nullptr, rules_.weight_field);
            // The first two fields as numbers, once for both readings.
            parsed_fields numbers;
            if (!comment && split_problem == nullptr && fields.count >= 2)
                for (size_t k = 0; k < 2; ++k) numbers.status[k] = parse_unsigned(fields.field[k], numbers.value[k]);
            if (rules_.shape && !out_.shape.broken)
                follow_shape(line, split_problem == nullptr && !comment && fields.plain ? &fields : nullptr, numbers,
                             index);
            if (!records_done) {
                if (comment) {
                    ++out_.comments;
                } else {
                    const char* problem = split_problem != nullptr ? split_problem : take_record(fields, numbers);
                    if (problem != nullptr || !problem_text_.empty()) {
                        out_.failed = true;
                        out_.error_index = index;
                        out_.problem = problem != nullptr ? problem : problem_text_;
                        records_done = true;
                    }
                }
            }
            if (records_done && (!rules_.shape || out_.shape.broken)) break;
        }
        out_.lines = index;
    }

private:
    // A run of plain lines from `p` (plain_lines.h), the usual lines of
    // an edge list, read at once; `p` and `index` move past it. False when
    // there is none.
    bool plain_lines(const char*& p, const char* end, int64_t& index) {
        if (rules_.labels == label_mode::names || out_.named || rules_.weighted) return false;
        uint64_t largest = 0;
        id_column& ids = out_.ids;
        const auto take = [&ids, &largest](uint64_t u, uint64_t v) {
            largest = std::max({largest, u, v});
            ids.push_back(u);
            ids.push_back(v);
        };
        const bool canonical = rules_.labels == label_mode::automatic;
        plain_run run{p};
        switch (rules_.delimiter) {
            case field_delimiter::comma:
                run = read_plain_lines<','>(p, end, canonical, take);
                break;
            case field_delimiter::tab:
                run = read_plain_lines<'\t'>(p, end, canonical, take);
                break;
            case field_delimiter::semicolon:
                run = read_plain_lines<';'>(p, end, canonical, take);
                break;
            case field_delimiter::blank:
            case field_delimiter::automatic:
                run = read_plain_lines<0>(p, end, canonical, take);
                break;
        }
        if (run.lines == 0) return false;
        p = run.next;
        index += run.lines;
        out_.breaks += run.breaks;
        if (rules_.shape && !out_.shape.broken) shape_edge_lines(run.lines, largest, index);
        return true;
    }

    // A record line; nullptr when it was taken (or blank), else the
    // problem (or problem_text_ set).
    const char* take_record(const edge_fields& fields, const parsed_fields& numbers) {
        if (fields.count == 0) return nullptr;
        if (fields.count == 1) return one_field_problem(rules_.delimiter);
        if (fields.count > max_record_fields) {
            problem_text_ = too_many_fields(fields.count);
            return nullptr;
        }
        // Both endpoints are checked before either is kept.
        const uint64_t* value = numbers.value;
        bool is_name[2] = {false, false};
        for (size_t k = 0; k < 2; ++k) {
            const std::string_view field = fields.field[k];
            if (rules_.labels == label_mode::numeric) {
                if (numbers.status[k] != number_status::ok) {
                    problem_text_ = number_problem(field, numbers.status[k], "vertex id");
                    return nullptr;
                }
                continue;
            }
            if (rules_.labels == label_mode::automatic && numbers.status[k] == number_status::ok &&
                !leading_zero(field))
                continue;
            if (const char* problem = name_problem(field)) {
                problem_text_ = "vertex name " + shown(field) + " " + problem;
                return nullptr;
            }
            is_name[k] = true;
        }
        if (rules_.weighted) {
            if (fields.count <= rules_.weight_field) {
                problem_text_ = missing_weight(rules_.weight_field, fields.count);
                return nullptr;
            }
            const std::string_view text = weight_text(fields, rules_.weight_field);
            exact_weight weight;
            const weight_status status = parse_weight(text, weight);
            if (status != weight_status::ok) {
                problem_text_ = weight_problem(text, status);
                return nullptr;
            }
            out_.weights.push_back(weight);
        }
        if (fields.count > (rules_.weighted ? 3 : 2)) ++out_.extra;
        if (fields.count > 2) ++(is_decimal_number(fields.field[2]) ? out_.third_numbers : out_.third_others);
        if (!out_.named && (is_name[0] || is_name[1])) become_named();
        if (!out_.named) {
            out_.ids.push_back(value[0]);
            out_.ids.push_back(value[1]);
            return nullptr;
        }
        // An id's text is its decimal form, the name it has here.
        for (size_t k = 0; k < 2; ++k) out_.ids.push_back(out_.names.id_of(fields.field[k]));
        if (rules_.shape && !out_.shape.broken) {
            // Still maybe native: keep the ids this line has as a native line.
            for (size_t k = 0; k < 2; ++k)
                if (numbers.status[k] == number_status::ok) out_.shape_ids.push_back(value[k]);
        }
        return nullptr;
    }

    // `lines` lines of two ids in the native shape, the largest id
    // `largest`, ending before line `next` (of the block).
    void shape_edge_lines(int64_t lines, uint64_t largest, int64_t next) {
        shape_of_block& shape = out_.shape;
        if (shape.one_field_lines) {
            shape.broken = true;
            return;
        }
        shape.edge_lines += lines;
        shape.largest = std::max(shape.largest, largest);
        shape.tail_start = next;
        shape.tail_bad = -1;
    }

    // The ids met so far become names (their decimal text).
    void become_named() {
        if (rules_.shape && !out_.shape.broken) out_.shape_ids = out_.ids;
        out_.ids = named_ids(out_.ids, out_.names);
        out_.named = true;
    }

    // The native shape of one line: its fields cut at blanks alone, which
    // for a plain line are the edge-list fields, parsed into `numbers`.
    void follow_shape(std::string_view line, const edge_fields* plain, const parsed_fields& numbers, int64_t index) {
        shape_of_block& shape = out_.shape;
        std::string_view parts[2];
        const size_t count = plain != nullptr ? plain->count : split_at_blanks(line, parts, 2);
        uint64_t u = numbers.value[0];
        uint64_t v = numbers.value[1];
        const bool ids = count == 2 && (plain != nullptr ? numbers.status[0] == number_status::ok &&
                                                               numbers.status[1] == number_status::ok
                                                         : parse_unsigned(parts[0], u) == number_status::ok &&
                                                               parse_unsigned(parts[1], v) == number_status::ok);
        if (ids) return shape_edge_lines(1, std::max(u, v), index + 1);
        if (count > 1) {
            shape.broken = true;
            return;
        }
        shape.one_field_lines = shape.one_field_lines || count == 1;
        if (shape.tail_bad < 0) {
            const int problem = native_rules::reference_problem(line.data(), line.data() + line.size(), scratch_line_);
            if (problem != 0) {
                shape.tail_bad = index;
                shape.tail_problem = problem;
            }
        }
    }

    const block_rules& rules_;
    edge_block& out_;
    std::string scratch_;
    std::string scratch_line_;
    std::string problem_text_;
};

class edge_list_reading {
public:
    edge_list_reading(const reader_settings& settings, input_format format, loaded_graph& result)
        : settings_(settings), count_line_(format != input_format::edge_list), result_(result) {
        // --header yes or no says the file is an edge list.
        shape_alive_ = format == input_format::automatic && settings.labels != label_mode::names &&
                       settings.header == header_mode::automatic && !settings.weighted;
        weight_field_ = settings.weight_field;
    }

    void run(text_batches& text) {
        delimiter_ = settings_.delimiter != field_delimiter::automatic
                         ? settings_.delimiter
                         : choose_delimiter(text.peek_after_byte_order_mark());
        // Only blanks and tabs separate a native file's numbers.
        if (delimiter_ != field_delimiter::blank && delimiter_ != field_delimiter::tab) shape_alive_ = false;
        text_span batch{};
        while (text.next(batch)) {
            text_bytes_ += static_cast<uint64_t>(batch.end - batch.begin);
            const char* p = batch.begin;
            if (!first_.present) p = read_head(p, batch.end);
            if (p < batch.end) read_blocks(p, batch.end);
        }
        finish();
    }

private:
    // 1. Lines up to the first record line, which is kept aside.
    const char* read_head(const char* p, const char* end) {
        std::string scratch;
        while (p < end && !first_.present) {
            const char* next = nullptr;
            const std::string_view line = line_at(p, end, next);
            const int64_t line_number = line_;
            line_ += broke_before(next) ? 1 : 0;
            p = next;
            std::string_view parts[2];
            const size_t blank_fields = split_at_blanks(line, parts, 2);
            // The native shape starts with its first non-blank line: "n m".
            if (shape_alive_ && !shape_started_ && blank_fields > 0) {
                shape_started_ = true;
                if (blank_fields != 2 || parse_unsigned(parts[0], header_n_) != number_status::ok ||
                    parse_unsigned(parts[1], header_m_) != number_status::ok)
                    shape_alive_ = false;
                header_line_ = line_number;
                tail_start_ = line_number + 1;
                if (shape_alive_) start_counting();
            }
            if (is_comment(line)) {
                ++comments_;
                continue;
            }
            // While the file may still be native and this is its count line
            // "n m" (cut at blanks), a problem of the line as a record waits
            // for the end, where the native shape decides: the delimiter may
            // cut a count line into no record ("\t\t4\t 3": empty fields).
            try {
                read_first_record_line(line, line_number, scratch);
            } catch (const input_error& e) {
                const std::string prefix = "line " + std::to_string(line_number) + ": ";
                const std::string message = e.what();
                if (!shape_alive_ || line_number != header_line_ || message.rfind(prefix, 0) != 0) throw;
                error_.present = true;
                error_.line = line_number;
                error_.problem = message.substr(prefix.size());
                first_.present = true;
                first_.line = line_number;
            }
        }
        return p;
    }

    // A non-comment line before the first record line: nothing when it
    // has no field, else the header or the first record line.
    void read_first_record_line(std::string_view line, int64_t line_number, std::string& scratch) {
        edge_fields fields;
        std::vector<std::string> every;
        if (const char* problem = split_edge_fields(line, delimiter_, fields, scratch, &every))
            fail_at(line_number, problem);
        if (fields.count == 0) return;
        first_.fields = std::move(every);
        if (fields.count > max_record_fields) fail_at(line_number, too_many_fields(fields.count));
        // Column names by request, whatever they hold.
        if (settings_.header == header_mode::yes || !settings_.weight_column_name.empty()) {
            if (!settings_.weight_column_name.empty()) find_weight_column(line_number);
            first_.present = true;
            first_.line = line_number;
            first_.count = fields.count;
            header_line_skipped_ = true;
            return;
        }
        if (fields.count == 1) fail_at(line_number, one_field_problem(delimiter_));
        take_first_line(fields, line_number);
    }

    // The column --weight-column names, in the header line.
    void find_weight_column(int64_t line) {
        const std::vector<std::string>& names = first_.fields;
        const auto at = std::find(names.begin(), names.end(), settings_.weight_column_name);
        if (at == names.end())
            fail_at(line, "no column is named " + shown(settings_.weight_column_name) +
                              " in the header line (--weight-column)");
        weight_field_ = static_cast<size_t>(at - names.begin());
        if (weight_field_ < 2)
            fail_at(line, "the column " + shown(settings_.weight_column_name) +
                              " holds the edges' endpoints, not their weights (--weight-column)");
    }

    void take_first_line(const edge_fields& fields, int64_t line) {
        first_.present = true;
        first_.line = line;
        first_.count = fields.count;
        for (size_t k = 0; k < 2; ++k) {
            const std::string_view field = fields.field[k];
            first_.text[k] = std::string(field);
            if (settings_.labels == label_mode::numeric)
                first_.is_id[k] = parse_unsigned(field, first_.id[k]) == number_status::ok;
            else if (settings_.labels == label_mode::automatic)
                first_.is_id[k] = canonical_id(field, first_.id[k]);
        }
        const bool words = !first_.is_id[0] && !first_.is_id[1];
        if (settings_.labels == label_mode::numeric) {
            // Words alone: a header. Otherwise both must be ids.
            if (words && settings_.header == header_mode::automatic) {
                header_line_skipped_ = true;
                return;
            }
            for (size_t k = 0; k < 2; ++k) parse_id(fields.field[k], line, "vertex id");
            return check_certain_first_weight();
        }
        for (size_t k = 0; k < 2; ++k)
            if (!first_.is_id[k])
                if (const char* problem = name_problem(fields.field[k]))
                    fail_at(line, "vertex name " + shown(fields.field[k]) + " " + problem);
        check_certain_first_weight();
    }

    // Weighted: a first record line that is a record whatever the rest of
    // the file holds (an integer id in it, or --header no; not a line of
    // two fields, which may be a count header) has its weight read at once,
    // so that a bad one is named before the problems of later lines.
    void check_certain_first_weight() {
        if (!settings_.weighted) return;
        uint64_t unused = 0;
        const bool id_field = settings_.labels == label_mode::numeric || canonical_id(first_.text[0], unused) ||
                              canonical_id(first_.text[1], unused);
        if (settings_.header == header_mode::no || (id_field && first_.count != 2)) first_weight();
    }

    // The first line's weight, failing at its line.
    exact_weight first_weight() const {
        if (first_.count <= weight_field_) fail_at(first_.line, missing_weight(weight_field_, first_.count));
        const std::string& text = first_.fields[weight_field_];
        exact_weight weight;
        const weight_status status = parse_weight(text, weight);
        if (status != weight_status::ok) fail_at(first_.line, weight_problem(text, status));
        return weight;
    }

    // 2. and 3.
    void read_blocks(const char* begin, const char* end) {
        const std::vector<text_span> spans = split_blocks(begin, end, settings_.block_bytes);
        std::vector<edge_block> read(spans.size());
        const block_rules rules{settings_.labels, delimiter_, shape_alive_, settings_.weighted, weight_field_};
        parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(spans.size(), 1, settings_.threads)) schedule(dynamic, 1)
        for (size_t k = 0; k < spans.size(); ++k) {
            failure.run([&] {
                block_reader(rules, read[k]).read(spans[k]);
                if (counting_) count_list_sizes(read[k]);
            });
        }
        failure.rethrow();
        for (size_t k = 0; k < spans.size(); ++k) {
            edge_block& block = read[k];
            if (shape_alive_) follow_shape(block);
            if (counting_) {
                if (shape_alive_ && block.sizes_counted) counted_.self_loops += block.self_loops;
                else stop_counting();
            }
            if (block.failed && !error_.present) {
                error_.present = true;
                error_.line = line_ + block.error_index;
                error_.problem = block.problem;
            }
            if (error_.present && !shape_alive_) fail_at(error_.line, error_.problem);
            line_ += block.breaks;
            comments_ += block.comments;
            extra_ += block.extra;
            third_numbers_ += block.third_numbers;
            third_others_ += block.third_others;
            records_ += static_cast<int64_t>(block.ids.size() / 2);
            named_ = named_ || block.named;
            blocks_.push_back(std::move(block));
        }
    }

    // A block's records as native: the ids of its edge lines, which come
    // first in its column. A line of one field under the native rules (a
    // reference load) may still be a record under the edge-list rules, as
    // "5,6" is, and its ids follow them.
    static id_column& native_ids(edge_block& block) { return block.named ? block.shape_ids : block.ids; }
    static size_t native_pairs(const edge_block& block) { return static_cast<size_t>(block.shape.edge_lines); }

    // The list sizes of a block's records as native (graph_builder.h), while
    // its ids are in cache: its lines fit the shape so far and name
    // vertices below n.
    void count_list_sizes(edge_block& block) {
        const id_column& ids = native_ids(block);
        if (block.shape.broken || block.shape.largest >= header_n_ || ids.wide()) return;
        block.self_loops = add_list_sizes(vertex_id_pairs(ids), native_pairs(block), counted_.sizes.data());
        block.sizes_counted = true;
    }

    // The native shape's list sizes are counted while reading when its
    // header has come, the input is a regular file and they are small next
    // to it or small in all (so that a file that turns out not to be native
    // costs little).
    void start_counting() {
        const uint64_t bytes = 8 * (header_n_ + 1);
        const uint64_t allowed = std::max<uint64_t>(settings_.input_bytes / 8, uint64_t{1} << 20);
        if (settings_.input_bytes == 0 || header_n_ == 0 || header_n_ > static_cast<uint64_t>(max_vertex_count) ||
            bytes > allowed || bytes > memory_left_bytes() / 4)
            return;
        counted_.sizes = new_list_sizes(static_cast<int64_t>(header_n_), settings_.threads);
        counting_ = true;
    }
    void stop_counting() {
        counting_ = false;
        counted_ = list_sizes();
    }

    // The native shape across blocks: edge lines may not follow a
    // one-field line, and the reference lines run from the line after
    // the last edge line to the end.
    void follow_shape(const edge_block& block) {
        const shape_of_block& shape = block.shape;
        if (!shape_started_ || shape.broken || (shape.edge_lines > 0 && one_field_seen_)) {
            shape_alive_ = false;
            return;
        }
        one_field_seen_ = one_field_seen_ || shape.one_field_lines;
        if (shape.edge_lines > 0) {
            edge_lines_ += shape.edge_lines;
            largest_ = std::max(largest_, shape.largest);
            tail_start_ = line_ + shape.tail_start;
            tail_lines_ = block.lines - shape.tail_start;
            tail_bad_ = shape.tail_bad < 0 ? -1 : line_ + shape.tail_bad;
            tail_problem_ = shape.tail_problem;
        } else {
            if (tail_bad_ < 0 && shape.tail_bad >= 0) {
                tail_bad_ = line_ + shape.tail_bad;
                tail_problem_ = shape.tail_problem;
            }
            tail_lines_ += block.lines;
        }
    }

    bool native_shape() const {
        return shape_alive_ && shape_started_ && first_.present && header_line_ == first_.line &&
               edge_lines_ == static_cast<int64_t>(header_m_) && (edge_lines_ == 0 || largest_ < header_n_);
    }

    // 4.
    void finish() {
        if (native_shape()) return finish_native();
        stop_counting();
        if (error_.present) fail_at(error_.line, error_.problem);
        result_.format = input_format::edge_list;
        result_.delimiter = delimiter_;
        result_.counts.comment_lines = comments_;
        decide_first_line();
        result_.counts.header_line_skipped = header_line_skipped_;
        if (header_line_skipped_) result_.first_line_fields = first_.fields;
        result_.counts.extra_field_records =
            extra_ + (first_is_record_ && first_.count > (settings_.weighted ? 3 : 2) ? 1 : 0);
        if (named_ || (first_is_record_ && (!first_.is_id[0] || !first_.is_id[1]))) return finish_named();
        finish_numeric();
    }

    // The first record line: a header of column names, a count header or a
    // record.
    void decide_first_line() {
        first_is_record_ = first_.present && !header_line_skipped_;
        if (!first_is_record_ || settings_.header != header_mode::automatic) return;
        if (settings_.labels == label_mode::numeric) return;  // words alone were told at once
        // An integer id is plainly a vertex.
        uint64_t unused = 0;
        for (size_t k = 0; k < 2; ++k)
            if (first_.is_id[k] || canonical_id(first_.text[k], unused)) return;
        const bool above_ids = settings_.labels == label_mode::automatic && !named_ && records_ > 0;
        const bool usual_names = is_header_word(first_.text[0]) && is_header_word(first_.text[1]);
        // A third column that holds a number on every other line that has
        // one, but no number here.
        const bool weight_name = first_.count > 2 && third_numbers_ > 0 && third_others_ == 0 &&
                                 !is_decimal_number(first_.fields[2]);
        if (above_ids || usual_names || weight_name || (records_ > 0 && !named_elsewhere())) {
            header_line_skipped_ = true;
            first_is_record_ = false;
        }
    }

    // Whether one of the first line's two fields is a vertex of another record.
    bool named_elsewhere() const {
        for (const edge_block& block : blocks_)
            if (block.named && (block.names.contains(first_.text[0]) || block.names.contains(first_.text[1])))
                return true;
        return false;
    }

    void finish_native() {
        native_rules::check_count(false, header_n_, header_line_, "the vertex count n", max_vertex_count);
        native_rules::check_count(false, header_m_, header_line_, "the edge count m", max_edge_count);
        const int64_t n = static_cast<int64_t>(header_n_);
        native_rules::check_described_vertices(n, text_bytes_, header_line_);
        check_vertex_memory(n);
        // Reference lines: the first that is no number, or the (n + 1)-th.
        const int64_t too_many = tail_lines_ > n ? tail_start_ + n : -1;
        if (tail_bad_ >= 0 && (too_many < 0 || tail_bad_ < too_many)) native_rules::fail_reference(tail_problem_, tail_bad_);
        if (too_many >= 0) fail_too_many_references(n, too_many);
        std::vector<id_column> columns;
        columns.reserve(blocks_.size());
        for (edge_block& block : blocks_) {
            native_ids(block).keep_first(2 * native_pairs(block));
            columns.push_back(std::move(native_ids(block)));
        }
        blocks_.clear();
        id_column_records records(std::move(columns));
        result_.format = input_format::native;
        result_.counts.records = static_cast<int64_t>(header_m_);
        finish_graph(result_, n, records, settings_.threads, counting_ ? &counted_ : nullptr);
    }

    // Weighted: the blocks' weights, one run a chunk of records, in order.
    void take_weights() {
        if (!settings_.weighted) return;
        for (edge_block& block : blocks_) weights_.push_back(std::move(block.weights));
    }

    // Weighted: the first line's weight, as a record of its own chunk.
    void add_first_weight() {
        if (!settings_.weighted) return;
        const exact_weight weight = first_weight();
        weights_.emplace_back();
        weights_.back().push_back(weight);
    }

    std::vector<weight_run>* weights() { return settings_.weighted ? &weights_ : nullptr; }

    void finish_numeric() {
        std::vector<id_column> ids(blocks_.size());
        for (size_t k = 0; k < blocks_.size(); ++k) ids[k] = std::move(blocks_[k].ids);
        take_weights();
        blocks_.clear();
        stored_records records;
        result_.labels = dense_ids(ids, records.chunks, settings_.threads);
        int64_t record_count = records_;
        if (first_is_record_) {
            // A count header "N M": M records follow it and their ids fit
            // N vertices: all below N when they start at 0; when they start
            // higher, all at most N (1-based), or exactly N distinct ones
            // (the vertex count SNAP states above its own sparse ids).
            const std::vector<uint64_t>& labels = result_.labels;
            const uint64_t n = first_.id[0];
            const bool ids_fit =
                labels.empty() || (labels.front() == 0 ? labels.back() < n : labels.back() <= n || labels.size() == n);
            const bool count_header = count_line_ && settings_.header == header_mode::automatic && first_.count == 2 &&
                                      first_.id[1] == static_cast<uint64_t>(records_) && ids_fit;
            if (count_header) {
                result_.counts.count_header_skipped = true;
                result_.first_line_fields = first_.fields;
            } else {
                add_first_weight();
                add_first_record(records);
                ++record_count;
            }
        }
        result_.counts.records = record_count;
        finish_graph(result_, static_cast<int64_t>(result_.labels.size()), records, settings_.threads, nullptr,
                     weights());
    }

    // The first line's ids join the labels (ascending, so the dense ids
    // above a new one move up by one).
    void add_first_record(stored_records& records) {
        std::vector<uint64_t>& labels = result_.labels;
        std::vector<uint64_t> added;
        for (const uint64_t id : first_.id)
            if (!std::binary_search(labels.begin(), labels.end(), id)) added.push_back(id);
        std::sort(added.begin(), added.end());
        added.erase(std::unique(added.begin(), added.end()), added.end());
        if (!added.empty()) {
            // Dense id d moves up by the number of added ids below labels[d].
            std::vector<int32_t> shift_from;
            for (const uint64_t id : added)
                shift_from.push_back(static_cast<int32_t>(std::lower_bound(labels.begin(), labels.end(), id) - labels.begin()));
#pragma omp parallel for num_threads(threads_for_work(records.chunks.size(), 1, settings_.threads)) schedule(dynamic, 1)
            for (size_t k = 0; k < records.chunks.size(); ++k)
                for (int32_t& d : records.chunks[k]) {
                    int32_t shift = 0;
                    for (const int32_t from : shift_from) shift += d >= from ? 1 : 0;
                    d += shift;
                }
            std::vector<uint64_t> merged;
            std::merge(labels.begin(), labels.end(), added.begin(), added.end(), std::back_inserter(merged));
            if (merged.size() > static_cast<size_t>(max_vertex_count))
                throw std::runtime_error("more than " + std::to_string(max_vertex_count) + " distinct vertex ids");
            labels.swap(merged);
        }
        std::vector<int32_t> pair;
        for (const uint64_t id : first_.id)
            pair.push_back(static_cast<int32_t>(std::lower_bound(labels.begin(), labels.end(), id) - labels.begin()));
        records.chunks.push_back(std::move(pair));
    }

    // Names: the ids become their decimal text, and all are numbered in
    // byte order.
    void finish_named() {
        std::vector<local_names> names(blocks_.size() + 1);
        std::vector<id_column> ids(blocks_.size() + 1);
        take_weights();
        parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(blocks_.size(), 1, settings_.threads)) schedule(dynamic, 1)
        for (size_t k = 0; k < blocks_.size(); ++k) {
            failure.run([&] {
                edge_block& block = blocks_[k];
                if (!block.named) block.ids = named_ids(block.ids, block.names);
                names[k] = std::move(block.names);
                ids[k] = std::move(block.ids);
                block = edge_block();
            });
        }
        failure.rethrow();
        blocks_.clear();
        int64_t record_count = records_;
        if (first_is_record_) {
            for (size_t k = 0; k < 2; ++k) ids.back().push_back(names.back().id_of(first_.text[k]));
            add_first_weight();
            ++record_count;
        }
        // The chunk of the first line, empty or not.
        if (settings_.weighted && weights_.size() + 1 == ids.size()) weights_.emplace_back();
        stored_records records;
        result_.names = dense_name_ids(names, ids, records.chunks, settings_.threads);
        result_.counts.records = record_count;
        finish_graph(result_, static_cast<int64_t>(result_.names.starts.size()) - 1, records, settings_.threads,
                     nullptr, weights());
    }

    struct pending_error {
        bool present = false;
        int64_t line = 0;
        std::string problem;
    };

    const reader_settings& settings_;
    const bool count_line_;  // the first line may be a count header
    loaded_graph& result_;
    size_t weight_field_ = 2;          // weighted: the field of the weight, from 0
    std::vector<weight_run> weights_;  // weighted: one run a chunk of records
    int64_t line_ = 1;  // the line the reading has reached
    int64_t comments_ = 0;
    int64_t extra_ = 0;
    int64_t third_numbers_ = 0;
    int64_t third_others_ = 0;
    int64_t records_ = 0;  // in the blocks
    field_delimiter delimiter_ = field_delimiter::blank;
    bool named_ = false;
    first_line first_;
    bool first_is_record_ = false;
    bool header_line_skipped_ = false;
    std::deque<edge_block> blocks_;  // never moved once read
    pending_error error_;
    // The native shape.
    bool shape_alive_ = false;
    uint64_t text_bytes_ = 0;  // the text read
    bool shape_started_ = false;
    int64_t header_line_ = 0;
    uint64_t header_n_ = 0;
    uint64_t header_m_ = 0;
    bool one_field_seen_ = false;
    int64_t edge_lines_ = 0;
    uint64_t largest_ = 0;
    int64_t tail_start_ = 0;
    int64_t tail_lines_ = 0;
    int64_t tail_bad_ = -1;
    int tail_problem_ = 0;
    // The list sizes of the native records, counted as they are read.
    bool counting_ = false;
    list_sizes counted_;
};

}  // namespace

void read_edge_list(text_batches& text, const reader_settings& settings, input_format format, loaded_graph& result) {
    edge_list_reading(settings, format, result).run(text);
}

bool canonical_id(std::string_view field, uint64_t& value) {
    return !leading_zero(field) && parse_unsigned(field, value) == number_status::ok;
}

edge_part_shape follow_native_shape(const edge_part_shape& first, int64_t first_lines, const edge_part_shape& then) {
    edge_part_shape both = first;
    if (then.broken || (then.edge_lines > 0 && first.one_field_lines)) {
        both.broken = true;
        return both;
    }
    both.one_field_lines = first.one_field_lines || then.one_field_lines;
    if (then.edge_lines > 0) {
        both.edge_lines += then.edge_lines;
        both.largest = std::max(first.largest, then.largest);
        both.tail_start = first_lines + then.tail_start;
        both.tail_bad = then.tail_bad < 0 ? -1 : first_lines + then.tail_bad;
        both.tail_problem = then.tail_problem;
    } else if (both.tail_bad < 0 && then.tail_bad >= 0) {
        both.tail_bad = first_lines + then.tail_bad;
        both.tail_problem = then.tail_problem;
    }
    return both;
}

void read_edge_list_part(const char* begin, const char* end, const edge_part_rules& rules, edge_part& part) {
    const std::vector<text_span> spans = split_blocks(begin, end, rules.block_bytes);
    std::vector<edge_block> read(spans.size());
    const block_rules block{rules.labels, rules.delimiter, rules.native_shape, false, 2};
    parallel_failure failure;
#pragma omp parallel for num_threads(threads_for_work(spans.size(), 1, rules.threads)) schedule(dynamic, 1)
    for (size_t k = 0; k < spans.size(); ++k) failure.run([&] { block_reader(block, read[k]).read(spans[k]); });
    failure.rethrow();
    for (edge_block& one : read) {
        if (one.failed && part.error_index < 0) {
            part.error_index = part.lines + one.error_index;
            part.problem = one.problem;
        }
        const shape_of_block& shape = one.shape;
        const edge_part_shape then{shape.broken,    shape.one_field_lines, shape.edge_lines, shape.largest,
                                   shape.tail_start, shape.tail_bad,       shape.tail_problem};
        part.shape = follow_native_shape(part.shape, part.lines, then);
        part.lines += one.lines;
        part.breaks += one.breaks;
        part.comments += one.comments;
        part.extra += one.extra;
        part.third_numbers += one.third_numbers;
        part.third_others += one.third_others;
        part.named = part.named || one.named;
        part.edge_lines.push_back(shape.edge_lines);
        part.ids.push_back(std::move(one.named ? one.shape_ids : one.ids));
        one = edge_block();
    }
}
