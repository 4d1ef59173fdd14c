// The program's weighted answers against the brute force over every vertex
// set: random small graphs with integer or decimal weights (some written
// with exponents), zero weights, repeated pairs, self-loops and vertex
// weights, written in each format that carries weights. The exact run must
// give the optimum as the fraction of the input's terms, prove it and name
// the largest densest set; the certified gap must bracket that optimum and
// claim `optimal` only when it reports it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "brute_force.h"
#include "densest_support.h"
#include "table_rows.h"

namespace {

using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;

// Every weight is a whole number of millionths (decimals have at most 6
// fractional digits), so the brute force counts in units of 10^-6; huge
// weights (whole numbers up to 10^17, so that the cut needs 128 bits) are
// counted as they are.
constexpr uint64_t unit_scale = 1000000;

// named_tabs: vertex names, tabs, the weight in column 4, gzip-compressed.
enum class written { edge_list, csv_named_column, matrix_market, bin32w, native, named_tabs };
// Small integers and halves make many sets equally dense: the largest
// densest set is then the union of several.
enum class values { integers, decimals, small_integers, halves, huge };

uint64_t units_per_one(values kind) { return kind == values::huge ? 1 : unit_scale; }

struct shape {
    const char* name;
    written format;
    values kind;
    int n;
    int records;
    int zero_percent;      // chance that a weight is 0
    int repeat_percent;    // chance that a record repeats an earlier pair, either way round
    int loop_percent;      // chance that a record is a self-loop
    int prior_percent;     // chance that a vertex of the graph gets a vertex weight (0: no file)
    values prior_kind = values::decimals;
};

std::ostream& operator<<(std::ostream& out, const shape& s) { return out << s.name; }

// A weight as text and as units of 10^-6.
struct weight {
    std::string text;
    uint64_t units;
};

std::string fixed_point(uint64_t k, int digits) {
    if (digits == 0) return std::to_string(k);
    uint64_t ten = 1;
    for (int i = 0; i < digits; ++i) ten *= 10;
    std::string fraction = std::to_string(k % ten);
    return std::to_string(k / ten) + "." + std::string(static_cast<size_t>(digits) - fraction.size(), '0') + fraction;
}

weight draw_weight(std::mt19937_64& random, values kind, int zero_percent) {
    if (static_cast<int>(random() % 100) < zero_percent) return {random() % 2 ? "0" : "0.000", 0};
    if (kind == values::huge) {
        const uint64_t w = 1 + random() % 100000000000000000ULL;
        return {std::to_string(w), w};
    }
    if (kind == values::small_integers) {
        const uint64_t w = 1 + random() % 3;
        return {std::to_string(w), w * unit_scale};
    }
    if (kind == values::halves) {
        const uint64_t halves = 1 + random() % 4;
        return {fixed_point(halves * 5, 1), halves * unit_scale / 2};
    }
    if (kind == values::integers) {
        const uint64_t w = 1 + random() % 1000;
        return {std::to_string(w), w * unit_scale};
    }
    // k / 10^d with 1 to 6 fractional digits, written plainly, as k e-d, or
    // as a tenth of it times 10.
    const int digits = 1 + static_cast<int>(random() % 6);
    uint64_t ten = 1;
    for (int i = 0; i < digits; ++i) ten *= 10;
    const uint64_t k = 1 + random() % (20 * ten);
    const uint64_t units = k * (unit_scale / ten);
    switch (random() % 3) {
        case 0: return {fixed_point(k, digits), units};
        case 1: return {std::to_string(k) + "e-" + std::to_string(digits), units};
        default: return {fixed_point(k, digits + 1) + "E+1", units};
    }
}

struct record {
    int u, v;
    weight w;
};

struct drawn_graph {
    std::vector<record> records;
    std::vector<std::pair<int, weight>> priors;
};

drawn_graph draw_graph(const shape& s, uint64_t seed) {
    std::mt19937_64 random(seed);
    drawn_graph g;
    while (static_cast<int>(g.records.size()) < s.records) {
        record r{};
        if (!g.records.empty() && static_cast<int>(random() % 100) < s.repeat_percent) {
            const record& earlier = g.records[random() % g.records.size()];
            r.u = earlier.u;
            r.v = earlier.v;
            if (random() % 2) std::swap(r.u, r.v);
        } else if (static_cast<int>(random() % 100) < s.loop_percent) {
            r.u = r.v = static_cast<int>(random() % static_cast<uint64_t>(s.n));
        } else {
            r.u = static_cast<int>(random() % static_cast<uint64_t>(s.n));
            r.v = static_cast<int>(random() % static_cast<uint64_t>(s.n - 1));
            if (r.v >= r.u) ++r.v;
        }
        r.w = draw_weight(random, s.kind, s.zero_percent);
        g.records.push_back(r);
    }
    // Something weighs more than 0, so that the densest sets are not every set.
    if (g.records[0].w.units == 0) g.records[0].w = {"1", units_per_one(s.kind)};
    if (s.prior_percent > 0) {
        std::vector<bool> present(static_cast<size_t>(s.n), false);
        for (const record& r : g.records) present[static_cast<size_t>(r.u)] = present[static_cast<size_t>(r.v)] = true;
        for (int u = 0; u < s.n; ++u)
            if (present[static_cast<size_t>(u)] && static_cast<int>(random() % 100) < s.prior_percent)
                g.priors.emplace_back(u, draw_weight(random, s.prior_kind, s.zero_percent));
    }
    return g;
}

// The id or name a vertex has in the file: Matrix Market counts from 1,
// the binary and native formats from 0, the edge lists with ids start at 1
// too (so that 0 is no vertex of theirs).
std::string file_id(written format, int u) {
    if (format == written::named_tabs) return "v" + std::to_string(u) + " x";
    return std::to_string(format == written::bin32w || format == written::native ? u : u + 1);
}

std::string graph_file(written format, const std::vector<record>& records, int n) {
    std::string text;
    switch (format) {
        case written::edge_list:
            for (const record& r : records) text += std::to_string(r.u + 1) + " " + std::to_string(r.v + 1) + " " + r.w.text + "\n";
            break;
        case written::csv_named_column:
            text = "source,target,weight,hour\n";
            for (const record& r : records) text += std::to_string(r.u + 1) + "," + std::to_string(r.v + 1) + "," + r.w.text + ",7\n";
            break;
        case written::matrix_market:
            text = "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) + " " + std::to_string(n) + " " +
                   std::to_string(records.size()) + "\n";
            for (const record& r : records) text += std::to_string(r.u + 1) + " " + std::to_string(r.v + 1) + " " + r.w.text + "\n";
            break;
        case written::native:
            text = std::to_string(n) + " " + std::to_string(records.size()) + "\n";
            for (const record& r : records) text += std::to_string(r.u) + " " + std::to_string(r.v) + " " + r.w.text + "\n";
            break;
        case written::named_tabs: {
            std::string lines;
            for (const record& r : records)
                lines += file_id(format, r.u) + "\t" + file_id(format, r.v) + "\t7\t" + r.w.text + "\n";
            text = densest_test::gzip_bytes(lines);
            break;
        }
        case written::bin32w:
            for (const record& r : records) {
                const uint32_t fields[3] = {static_cast<uint32_t>(r.u), static_cast<uint32_t>(r.v),
                                            static_cast<uint32_t>(r.w.units / units_per_one(values::integers))};
                for (const uint32_t f : fields)
                    for (int byte = 0; byte < 4; ++byte) text += static_cast<char>((f >> (8 * byte)) & 0xff);
            }
            break;
    }
    return text;
}

std::vector<std::string> format_options(written format) {
    switch (format) {
        case written::edge_list: return {"--weighted"};
        case written::csv_named_column: return {"--weighted", "--weight-column", "weight"};
        case written::matrix_market: return {"--weighted"};
        case written::bin32w: return {"--format", "bin32w"};
        case written::native: return {"--format", "native", "--weighted"};
        case written::named_tabs: return {"--weighted", "--weight-column", "4", "--delimiter", "tab"};
    }
    return {};
}

struct expected_answer {
    std::string num, den;
    std::vector<std::string> largest;  // file ids or names
};

expected_answer brute_force_answer(const shape& s, const drawn_graph& g) {
    std::vector<brute_force::weighted_edge> edges;
    std::vector<uint64_t> vertex(static_cast<size_t>(s.n), 0);
    for (const record& r : g.records) {
        if (r.u == r.v)
            vertex[static_cast<size_t>(r.u)] += r.w.units;
        else
            edges.push_back({r.u, r.v, r.w.units});
    }
    for (const auto& [u, w] : g.priors) vertex[static_cast<size_t>(u)] += w.units;
    const brute_force::weighted_answer best = brute_force::densest_weighted(s.n, edges, vertex);
    // units / (units_per_one vertices), reduced.
    const uint64_t den = units_per_one(s.kind) * static_cast<uint64_t>(best.vertices);
    const uint64_t common = std::gcd(best.units, den);
    expected_answer e{std::to_string(best.units / common), std::to_string(den / common), {}};
    for (const int32_t u : best.largest) e.largest.push_back(file_id(s.format, u));
    return e;
}

struct program_run {
    nlohmann::json summary;
    std::string err;
};

program_run run_on(const shape& s, const drawn_graph& g, const scratch_folder& folder, const std::vector<std::string>& extra) {
    write_file(folder.path("graph"), graph_file(s.format, g.records, s.n));
    std::vector<std::string> arguments = {"--json", "--quiet"};
    for (const std::string& a : format_options(s.format)) arguments.push_back(a);
    if (!g.priors.empty()) {
        std::string priors;
        for (const auto& [u, w] : g.priors) priors += file_id(s.format, u) + (s.format == written::named_tabs ? "\t" : " ") + w.text + "\n";
        write_file(folder.path("priors"), priors);
        arguments.push_back("--vertex-weights");
        arguments.push_back(folder.path("priors"));
    }
    for (const std::string& a : extra) arguments.push_back(a);
    arguments.push_back(folder.path("graph"));
    const test_support::process_result run = run_densest(arguments);
    program_run result;
    result.err = run.err;
    if (run.exit_status == 0) result.summary = nlohmann::json::parse(run.out, nullptr, false);
    return result;
}

std::string text_of(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string describe(const shape& s, const drawn_graph& g, uint64_t seed) {
    std::string text = std::string(s.name) + " seed " + std::to_string(seed) + ":\n";
    for (const record& r : g.records) text += "  " + std::to_string(r.u) + " " + std::to_string(r.v) + " " + r.w.text + "\n";
    for (const auto& [u, w] : g.priors) text += "  prior " + std::to_string(u) + " " + w.text + "\n";
    return text;
}

constexpr uint64_t seeds_per_shape = 16;

class WeightedBruteForceTest : public testing::TestWithParam<shape> {};

TEST_P(WeightedBruteForceTest, TheExactRunGivesTheOptimumAndTheLargestDensestSet) {
    const shape& s = GetParam();
    scratch_folder folder;
    for (uint64_t seed = 1; seed <= seeds_per_shape; ++seed) {
        const drawn_graph g = draw_graph(s, seed * 7919 + static_cast<uint64_t>(s.n));
        const expected_answer expected = brute_force_answer(s, g);
        const program_run run = run_on(s, g, folder, {});
        ASSERT_TRUE(run.summary.is_object()) << run.err << describe(s, g, seed);
        EXPECT_EQ(text_of(run.summary["density_num"]), expected.num) << describe(s, g, seed);
        EXPECT_EQ(text_of(run.summary["density_den"]), expected.den) << describe(s, g, seed);
        EXPECT_EQ(run.summary["optimal"], true) << describe(s, g, seed);
        std::vector<std::string> vertices;
        for (const auto& v : run.summary["vertices"]) vertices.push_back(text_of(v));
        std::vector<std::string> largest = expected.largest;
        if (s.format == written::named_tabs) {  // names are listed in their own order
            std::sort(vertices.begin(), vertices.end());
            std::sort(largest.begin(), largest.end());
        }
        EXPECT_EQ(vertices, largest) << describe(s, g, seed);
        if (testing::Test::HasFailure()) return;
    }
}

__extension__ typedef __int128 wide;

// The certified gap, asked for or as the fallback when the cut does not fit
// the memory budget.
TEST_P(WeightedBruteForceTest, TheCertifiedGapBracketsTheOptimum) {
    const shape& s = GetParam();
    scratch_folder folder;
    for (uint64_t seed = 1; seed <= seeds_per_shape / 4; ++seed) {
        const drawn_graph g = draw_graph(s, seed * 104729 + static_cast<uint64_t>(s.n));
        const expected_answer expected = brute_force_answer(s, g);
        const std::vector<std::string> gap = {"--gap", "1e-3"};
        const std::vector<std::string> fallback = {"--memory-budget", "1"};
        const program_run run = run_on(s, g, folder, seed % 2 ? gap : fallback);
        ASSERT_TRUE(run.summary.is_object()) << run.err << describe(s, g, seed);
        ASSERT_EQ(run.summary["mode"], "gap") << describe(s, g, seed);
        // The lower bound is the density of the set reported: at most the
        // optimum, compared exactly as fractions.
        const wide lower_num = std::stoll(text_of(run.summary["density_num"]));
        const wide lower_den = std::stoll(text_of(run.summary["density_den"]));
        const wide best_num = static_cast<wide>(std::stoull(expected.num));
        const wide best_den = std::stoll(expected.den);
        EXPECT_LE(lower_num * best_den, best_num * lower_den) << describe(s, g, seed);
        const double best = static_cast<double>(best_num) / static_cast<double>(best_den);
        EXPECT_GE(run.summary["upper_bound"].get<double>(), best * (1 - 1e-12)) << describe(s, g, seed);
        if (run.summary["optimal"] == true) {
            EXPECT_EQ(lower_num * best_den, best_num * lower_den) << describe(s, g, seed);
        }
        if (testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WeightedBruteForceTest,
    testing::Values(
        shape{"EdgeListIntegers", written::edge_list, values::integers, 8, 14, 10, 10, 5, 0},
        shape{"EdgeListDecimals", written::edge_list, values::decimals, 10, 20, 10, 15, 10, 0},
        shape{"EdgeListManyZeros", written::edge_list, values::integers, 9, 18, 60, 10, 10, 30},
        shape{"EdgeListDecimalPriors", written::edge_list, values::decimals, 12, 24, 10, 10, 10, 50},
        shape{"CsvDecimals", written::csv_named_column, values::decimals, 11, 22, 15, 20, 10, 0},
        shape{"CsvIntegerPriors", written::csv_named_column, values::integers, 13, 30, 10, 10, 5, 40, values::integers},
        shape{"MatrixMarketDecimals", written::matrix_market, values::decimals, 10, 22, 10, 20, 15, 0},
        shape{"MatrixMarketPriors", written::matrix_market, values::integers, 12, 26, 10, 10, 10, 40, values::integers},
        shape{"Bin32wIntegers", written::bin32w, values::integers, 12, 26, 10, 15, 10, 0},
        shape{"Bin32wDecimalPriors", written::bin32w, values::integers, 14, 34, 10, 10, 5, 50},
        shape{"NativeDecimals", written::native, values::decimals, 10, 20, 10, 15, 10, 0},
        shape{"NativeIntegerPriors", written::native, values::integers, 14, 36, 20, 10, 10, 30, values::integers},
        shape{"Sparse", written::edge_list, values::decimals, 14, 10, 0, 0, 20, 20},
        shape{"Dense", written::edge_list, values::integers, 7, 40, 5, 40, 5, 0},
        shape{"TiesSmallIntegers", written::edge_list, values::small_integers, 12, 24, 0, 5, 5, 0},
        shape{"TiesSmallIntegerPriors", written::csv_named_column, values::small_integers, 13, 26, 5, 5, 5, 30,
              values::small_integers},
        shape{"TiesHalves", written::matrix_market, values::halves, 12, 22, 0, 10, 5, 20, values::halves},
        shape{"TiesNative", written::native, values::small_integers, 14, 30, 0, 0, 0, 0},
        shape{"TiesBin32w", written::bin32w, values::small_integers, 14, 28, 10, 10, 10, 0},
        shape{"NamedTabsDecimals", written::named_tabs, values::decimals, 12, 24, 10, 15, 10, 40},
        shape{"NamedTabsTies", written::named_tabs, values::halves, 13, 26, 5, 10, 5, 30, values::halves},
        shape{"HugeWeights", written::edge_list, values::huge, 14, 36, 5, 10, 10, 30, values::huge},
        shape{"HugeWeightsFew", written::csv_named_column, values::huge, 6, 10, 0, 20, 10, 50, values::huge}),
    test_support::row_name());

}  // namespace
