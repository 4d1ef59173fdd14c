// Matrix Market coordinate files, read in parallel.
//
// Entry (i, j) is the edge between rows i and j; symmetric files list one
// triangle, general ones may list both (i, j) and (j, i), which then counts
// as a repeated pair. The vertices are the rows that occur in entries, in
// row order: the declared size only bounds the indices, so a short file
// declaring billions of rows costs nothing.
//
//   1. the banner and the size line are read on one thread;
//   2. each block of a batch reads its entries (checked against the size)
//      and stops at its first problem;
//   3. in file order, the blocks' entry counts are added up: the entry
//      beyond the declared count is found by reading its block again, and
//      the first problem in the order of the file is reported;
//   4. the rows are numbered densely in ascending order.
//
// Weighted, an entry's value is its edge's weight (a diagonal entry's goes
// to its row's vertex, and the values of (i, j) and (j, i) in a general
// file add up, as repeated pairs do); only real and integer files have
// values to give, and an integer file's must be integers.
#include <stdexcept>
#include <string>
#include <vector>

#include "format_readers.h"
#include "graph_builder.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "text_fields.h"
#include "vertex_ids.h"
#include "weight_text.h"

namespace {

struct entry_block {
    id_column ids;  // two a record, 1-based rows
    int64_t breaks = 0;
    int64_t entries = 0;  // lines of two or more fields
    int64_t extra = 0;
    bool failed = false;
    int64_t error_index = 0;  // the line of the problem, counted in the block from 0
    std::string problem;
    weight_run weights;  // weighted: one an entry
};

// What a block needs to know of the file.
struct entry_rules {
    uint64_t rows = 0;
    bool weighted = false;
    bool integer = false;  // the values are integers
};

// The kind of line an entry line is: nothing (blank or comment), an entry,
// or too short.
enum class line_kind { nothing, entry, short_entry };

line_kind kind_of(std::string_view line, std::string_view* fields, size_t& count) {
    if (is_comment(line)) return line_kind::nothing;
    count = split_at_blanks(line, fields, 3);
    if (count == 0) return line_kind::nothing;
    return count < 2 ? line_kind::short_entry : line_kind::entry;
}

void read_block(const text_span& block, const entry_rules& rules, entry_block& out) {
    const uint64_t rows = rules.rows;
    int64_t index = 0;
    for (const char* p = block.begin; p < block.end; ++index) {
        const char* next = nullptr;
        const std::string_view line = line_at(p, block.end, next);
        out.breaks += broke_before(next) ? 1 : 0;
        p = next;
        std::string_view fields[3];
        size_t count = 0;
        const line_kind kind = kind_of(line, fields, count);
        if (kind == line_kind::nothing) continue;
        const auto fail = [&](std::string problem) {
            out.failed = true;
            out.error_index = index;
            out.problem = std::move(problem);
        };
        if (kind == line_kind::short_entry) return fail("expected a row and a column index");
        // Counted before its indices are read: an entry beyond the declared
        // number is refused as that, whatever its indices.
        ++out.entries;
        uint64_t index_value[2] = {0, 0};
        for (size_t k = 0; k < 2; ++k) {
            const char* what = k == 0 ? "row index" : "column index";
            const number_status status = parse_unsigned(fields[k], index_value[k]);
            if (status != number_status::ok) return fail(number_problem(fields[k], status, what));
            if (index_value[k] < 1 || index_value[k] > rows)
                return fail(std::string(what) + " " + std::to_string(index_value[k]) + " is outside 1.." +
                            std::to_string(rows));
        }
        if (rules.weighted) {
            if (count < 3) return fail("expected a value after the row and column index");
            exact_weight weight;
            const weight_status status = parse_weight(fields[2], weight);
            if (status != weight_status::ok) return fail(weight_problem(fields[2], status, "value"));
            if (rules.integer && weight.decimals > 0)
                return fail("value " + shown(fields[2]) + " is no integer, as the banner's field 'integer' says");
            out.weights.push_back(weight);
        }
        out.extra += count > (rules.weighted ? 3 : 2) ? 1 : 0;
        out.ids.push_back(index_value[0]);
        out.ids.push_back(index_value[1]);
    }
}

// The line (counted in the block from 0) of the block's `wanted`-th line
// of two or more fields, from 1.
int64_t line_of_entry(const text_span& block, int64_t wanted) {
    int64_t index = 0;
    int64_t seen = 0;
    for (const char* p = block.begin; p < block.end; ++index) {
        const char* next = nullptr;
        const std::string_view line = line_at(p, block.end, next);
        p = next;
        std::string_view fields[3];
        size_t count = 0;
        if (kind_of(line, fields, count) == line_kind::entry && ++seen == wanted) return index;
    }
    return index;
}

class matrix_market_reading {
public:
    matrix_market_reading(const reader_settings& settings, loaded_graph& result)
        : settings_(settings), result_(result) {}

    void run(text_batches& text) {
        text_span batch{};
        bool ends_with_break = true;
        while (text.next(batch)) {
            const char* p = batch.begin;
            if (stage_ != stage::entries) p = read_head(p, batch.end);
            if (stage_ == stage::entries && p < batch.end) read_entries(p, batch.end);
            ends_with_break = broke_before(batch.end);
        }
        // Lines as counted in the file: a last one without a break counts.
        const int64_t lines = line_ - 1 + (ends_with_break ? 0 : 1);
        if (stage_ == stage::banner)
            fail_at(1, "expected the banner '%%MatrixMarket matrix coordinate FIELD SYMMETRY'");
        if (stage_ == stage::size) fail_at(lines + 1, "the size line 'ROWS COLUMNS ENTRIES' is missing");
        if (seen_ != entries_)
            fail_at(lines, "the size line gives " + std::to_string(entries_) + " entries, the file holds " +
                               std::to_string(seen_));
        if (seen_ == 0) fail_at(lines, "the matrix has no entries, so the graph has no vertex");
        finish();
    }

private:
    enum class stage { banner, size, entries };

    // 1. The banner, then comments and blank lines up to the size line.
    const char* read_head(const char* p, const char* end) {
        while (p < end && stage_ != stage::entries) {
            const char* next = nullptr;
            const std::string_view line = line_at(p, end, next);
            const int64_t number = line_;
            line_ += broke_before(next) ? 1 : 0;
            p = next;
            std::string_view fields[5];
            if (stage_ == stage::banner) {
                if (split_at_blanks(line, fields, 5) != 5 || lower_case(fields[0]) != "%%matrixmarket" ||
                    lower_case(fields[1]) != "matrix")
                    fail_at(1, "expected the banner '%%MatrixMarket matrix coordinate FIELD SYMMETRY'");
                check_banner(fields);
                stage_ = stage::size;
                continue;
            }
            if (is_comment(line)) continue;
            const size_t count = split_at_blanks(line, fields, 3);
            if (count == 0) continue;
            if (count != 3) fail_at(number, "expected the size line 'ROWS COLUMNS ENTRIES'");
            rows_ = parse_id(fields[0], number, "row count");
            const uint64_t columns = parse_id(fields[1], number, "column count");
            entries_ = parse_id(fields[2], number, "entry count");
            if (rows_ != columns)
                fail_at(number, "the matrix is " + std::to_string(rows_) + " x " + std::to_string(columns) +
                                    "; a graph needs a square one");
            stage_ = stage::entries;
        }
        return p;
    }

    void check_banner(const std::string_view* fields) {
        if (lower_case(fields[2]) != "coordinate")
            fail_at(1, "only coordinate Matrix Market files hold a graph, not " + shown(fields[2]));
        const std::string field = lower_case(fields[3]);
        if (field != "pattern" && field != "real" && field != "double" && field != "integer" && field != "complex")
            fail_at(1, "unknown Matrix Market field " + shown(fields[3]));
        const std::string symmetry = lower_case(fields[4]);
        if (symmetry != "general" && symmetry != "symmetric" && symmetry != "skew-symmetric" &&
            symmetry != "hermitian")
            fail_at(1, "unknown Matrix Market symmetry " + shown(fields[4]));
        if (settings_.weighted) {
            if (field == "pattern")
                fail_at(1, "a pattern Matrix Market file holds no values to weigh its edges with; read it without "
                           "--weighted");
            if (field == "complex") fail_at(1, "a complex Matrix Market file's values are no weights");
            integer_ = field == "integer";
        }
    }

    // 2. and 3.
    void read_entries(const char* begin, const char* end) {
        const std::vector<text_span> spans = split_blocks(begin, end, settings_.block_bytes);
        std::vector<entry_block> read(spans.size());
        parallel_failure failure;
        const entry_rules rules{rows_, settings_.weighted, integer_};
#pragma omp parallel for num_threads(threads_for_work(spans.size(), 1, settings_.threads)) schedule(dynamic, 1)
        for (size_t k = 0; k < spans.size(); ++k) failure.run([&] { read_block(spans[k], rules, read[k]); });
        failure.rethrow();
        for (size_t k = 0; k < spans.size(); ++k) {
            entry_block& block = read[k];
            if (seen_ + static_cast<uint64_t>(block.entries) > entries_) {
                const int64_t index = line_of_entry(spans[k], static_cast<int64_t>(entries_ - seen_) + 1);
                fail_at(line_ + index, "more entries than the " + std::to_string(entries_) + " the size line gives");
            }
            if (block.failed) fail_at(line_ + block.error_index, block.problem);
            seen_ += static_cast<uint64_t>(block.entries);
            extra_ += block.extra;
            line_ += block.breaks;
            ids_.push_back(std::move(block.ids));
            if (settings_.weighted) weights_.push_back(std::move(block.weights));
        }
    }

    // 4.
    void finish() {
        result_.format = input_format::matrix_market;
        result_.counts.records = static_cast<int64_t>(seen_);
        result_.counts.extra_field_records = extra_;
        stored_records records;
        result_.labels = dense_ids(ids_, records.chunks, settings_.threads);
        const int64_t n = static_cast<int64_t>(result_.labels.size());
        // Every row in an entry: vertex u is row u + 1, no table needed.
        if (static_cast<uint64_t>(n) == rows_) {
            result_.labels = {};
            result_.id_base = 1;
        }
        finish_graph(result_, n, records, settings_.threads, nullptr, settings_.weighted ? &weights_ : nullptr);
    }

    const reader_settings& settings_;
    loaded_graph& result_;
    stage stage_ = stage::banner;
    int64_t line_ = 1;
    uint64_t rows_ = 0;
    uint64_t entries_ = 0;
    uint64_t seen_ = 0;
    int64_t extra_ = 0;
    std::vector<id_column> ids_;
    bool integer_ = false;
    std::vector<weight_run> weights_;
};

}  // namespace

void read_matrix_market(text_batches& text, const reader_settings& settings, loaded_graph& result) {
    matrix_market_reading(settings, result).run(text);
}
