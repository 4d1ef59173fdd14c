// Weights read exactly: the text of one weight, the weights of the graph
// each format gives (units and scale, repeated pairs and self-loops), a
// vertex-weights file, the largest total accepted and the first refused,
// and the one-line errors for bad weights in every format.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "densest_support.h"
#include "graph_weights.h"
#include "input_formats.h"
#include "table_rows.h"
#include "vertex_weights_file.h"
#include "weight_text.h"

namespace {

using densest_test::run_densest;
using densest_test::scratch_folder;
using densest_test::write_file;

// ---------------------------------------------------------------- one weight

struct weight_case {
    const char* text;
    weight_status status;
    // With status ok the weight is units / 10^decimals, in lowest decimal terms: "1.500" is 15 and
    // 1, not 1500 and 3. Rows with another status hold 0 here, which is not compared.
    uint64_t units;
    int decimals;
};

// GoogleTest prints a parameter through this operator; the quotes keep rows such as '' and '3 '
// readable in its output.
std::ostream& operator<<(std::ostream& out, const weight_case& c) { return out << "'" << c.text << "'"; }

class WeightTextTest : public testing::TestWithParam<weight_case> {};

TEST_P(WeightTextTest, ReadsTheRationalItWrites) {
    const weight_case& c = GetParam();
    // Starts from values that no accepted row expects, so a parse that returns ok without setting
    // both fields fails even for "0".
    exact_weight weight{12345, 7};
    EXPECT_EQ(parse_weight(c.text, weight), c.status);
    // A refused text has no units to compare, and what parse_weight leaves in the weight after a
    // refusal is not pinned down here.
    if (c.status != weight_status::ok) return;
    EXPECT_EQ(weight.units, c.units);
    EXPECT_EQ(weight.decimals, c.decimals);
}

// The limits sit side by side. 4611686018427387903 (2^62 - 1) is read and the next integer is
// too_large; 1e-18 is read and 1e-19 is too_precise, as is a fraction of 19 digits. Zero stays
// zero whatever its sign or exponent, so "-0" is not negative, while "-inf" counts as negative
// rather than infinite. Trailing zeros and exponents cancel: "1200e-2" is 12 units at 0 decimals.
INSTANTIATE_TEST_SUITE_P(
    Weights, WeightTextTest,
    testing::Values(weight_case{"3", weight_status::ok, 3, 0}, weight_case{"+3", weight_status::ok, 3, 0},
                    weight_case{"0", weight_status::ok, 0, 0}, weight_case{"-0", weight_status::ok, 0, 0},
                    weight_case{"-0.000", weight_status::ok, 0, 0}, weight_case{"0e99999999", weight_status::ok, 0, 0},
                    weight_case{"0.25", weight_status::ok, 25, 2}, weight_case{".5", weight_status::ok, 5, 1},
                    weight_case{"5.", weight_status::ok, 5, 0}, weight_case{"1.500", weight_status::ok, 15, 1},
                    weight_case{"007.10", weight_status::ok, 71, 1}, weight_case{"1e-3", weight_status::ok, 1, 3},
                    weight_case{"2.5E2", weight_status::ok, 250, 0}, weight_case{"2.5e+2", weight_status::ok, 250, 0},
                    weight_case{"1200e-2", weight_status::ok, 12, 0}, weight_case{"0.1", weight_status::ok, 1, 1},
                    weight_case{"1e-18", weight_status::ok, 1, 18},
                    weight_case{"4611686018427387903", weight_status::ok, 4611686018427387903ULL, 0},
                    weight_case{"4611686018427387904", weight_status::too_large, 0, 0},
                    weight_case{"0.4611686018427387903", weight_status::too_precise, 0, 0},
                    weight_case{"1e19", weight_status::too_large, 0, 0},
                    weight_case{"123456789012345678901234", weight_status::too_large, 0, 0},
                    weight_case{"1e-19", weight_status::too_precise, 0, 0},
                    weight_case{"-1", weight_status::negative, 0, 0}, weight_case{"-1e-3", weight_status::negative, 0, 0},
                    weight_case{"-inf", weight_status::negative, 0, 0}, weight_case{"nan", weight_status::not_a_number, 0, 0},
                    weight_case{"NaN", weight_status::not_a_number, 0, 0},
                    weight_case{"inf", weight_status::infinite, 0, 0},
                    weight_case{"Infinity", weight_status::infinite, 0, 0},
                    weight_case{"", weight_status::unreadable, 0, 0}, weight_case{"1,5", weight_status::unreadable, 0, 0},
                    weight_case{"0x10", weight_status::unreadable, 0, 0}, weight_case{"1e", weight_status::unreadable, 0, 0},
                    weight_case{"e5", weight_status::unreadable, 0, 0}, weight_case{".", weight_status::unreadable, 0, 0},
                    weight_case{"1.2.3", weight_status::unreadable, 0, 0}, weight_case{"3 ", weight_status::unreadable, 0, 0}));

// The second argument counts the decimals. Zeros are filled in on the left, so 1 at 3 decimals is
// 0.001, and dropped on the right, so 1500 at 3 decimals is 1.5.
TEST(DecimalTextTest, WritesUnitsAsTheirDecimal) {
    EXPECT_EQ(decimal_text(7, 0), "7");
    EXPECT_EQ(decimal_text(25, 1), "2.5");
    EXPECT_EQ(decimal_text(1, 3), "0.001");
    EXPECT_EQ(decimal_text(1500, 3), "1.5");
    EXPECT_EQ(decimal_text(0, 2), "0");
}

// A run of weights is held 32 bits wide from the first weight on, and 64
// bits wide from the first that does not fit, at its own scale or once a
// finer weight rescales the run; narrow() takes a wide run back when every
// weight fits. The numbers are the same either way.
TEST(WeightRunTest, NarrowUntilAWeightDoesNotFit) {
    struct run_case {
        const char* name;
        std::vector<const char*> weights;
        // Tells which of the run's two vectors must hold the weights; the other one must be empty.
        bool wide;
        std::vector<uint64_t> units;
        int decimals;
    };
    // The last row widens by rescaling alone: 429496729.5 is 4294967295 units at 1 decimal, the
    // largest 32-bit value, and 0.01 then asks for 2 decimals, which makes it 42949672950. Neither
    // weight is too wide at its own scale.
    const std::vector<run_case> cases = {
        {"AllFit", {"1", "4294967295", "0"}, false, {1, 4294967295, 0}, 0},
        {"OnePastThirtyTwoBits", {"1", "4294967296", "2"}, true, {1, 4294967296, 2}, 0},
        {"FinerScaleStillFits", {"3", "0.5"}, false, {30, 5}, 1},
        {"FinerScalePassesThirtyTwoBits", {"429496729.5", "0.01"}, true, {42949672950, 1}, 2},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        weight_run run;
        for (const char* text : c.weights) {
            exact_weight weight;
            ASSERT_EQ(parse_weight(text, weight), weight_status::ok);
            // The order of the pushes matters: a finer weight arriving later must rescale those
            // already held, as 0.5 turns the earlier 3 into 30.
            run.push_back(weight);
        }
        EXPECT_EQ(run.decimals, c.decimals);
        if (c.wide) {
            EXPECT_EQ(run.units, c.units);
            EXPECT_TRUE(run.narrow_units.empty());
        } else {
            // Copied into 64-bit elements because the expected units are 64-bit and vectors of
            // different element types do not compare.
            EXPECT_EQ(std::vector<uint64_t>(run.narrow_units.begin(), run.narrow_units.end()), c.units);
            EXPECT_TRUE(run.units.empty());
        }
        // narrow() keeps a run that does not fit wide, and a narrow one as it is.
        run.narrow();
        EXPECT_EQ(run.units.empty(), !c.wide);
        // The two sizes together must equal the number of weights, so none is lost and none is
        // held in both widths.
        EXPECT_EQ(run.units.size() + run.narrow_units.size(), c.units.size());
    }
    // Rescaling past 32 bits widens; a wide run whose weights fit narrows.
    weight_run run;
    run.narrow_units = {4294967, 1};
    // The argument is the number of decimals to reach, not a factor: from 0 to 3 multiplies by
    // 1000, and 4294967000 is still below 2^32.
    run.rescale(3);
    EXPECT_EQ(run.narrow_units, (std::vector<uint32_t>{4294967000, 1000}));
    EXPECT_TRUE(run.units.empty());
    // From 3 to 4 decimals multiplies by 10 only. 42949670000 no longer fits 32 bits, so the whole
    // run moves to the wide vector, the small 10000 included.
    run.rescale(4);
    EXPECT_EQ(run.units, (std::vector<uint64_t>{42949670000, 10000}));
    EXPECT_TRUE(run.narrow_units.empty());
    weight_run fits;
    // Filled in wide by hand, with the largest 32-bit value as the second weight, to show that
    // narrow() counts that value as fitting.
    fits.units = {7, 4294967295};
    fits.narrow();
    EXPECT_EQ(fits.narrow_units, (std::vector<uint32_t>{7, 4294967295}));
    EXPECT_TRUE(fits.units.empty());
}

// ---------------------------------------------------------- graph weights

// A memory file holding `bytes`, read with `options`.
loaded_graph load_bytes(const std::string& bytes, read_options options) {
    const int fd = ::memfd_create("weights-test", MFD_CLOEXEC);
    // A short write counts as a failure too, and the offset goes back to 0 because writing left it
    // at the end. The exception is a logic_error, which is not a runtime_error, so a test that
    // expects a refused graph cannot mistake a failed setup for one.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0)
        throw std::logic_error("memfd");
    // The descriptor belongs to this function, so it is closed whether load_graph returns or
    // throws.
    try {
        loaded_graph graph = load_graph(fd, options);
        ::close(fd);
        return graph;
    } catch (...) {
        ::close(fd);
        // Rethrows the same exception object, so callers can still check its type and message.
        throw;
    }
}

// The weights of a loaded graph as text: "u-v" (as the input names them,
// u the smaller vertex) to units, and the vertices' units; both entries of
// an edge must agree.
struct weights_seen {
    // Units per whole 1: a weight is its units divided by scale, so 175 at scale 100 is 1.75.
    uint64_t scale = 0;
    std::map<std::string, uint64_t> edges;
    std::map<std::string, uint64_t> vertices;  // those above 0
    // Whether the edge weights are held in edge_narrow, the narrower of the two forms.
    bool narrow = false;
};

// Walks the adjacency lists, where an edge between u and v has one entry under each end. The first
// entry met creates the map element and the second is checked against it, so the result holds an
// edge once. Tests compare the maps whole, which also catches an edge or a weighted vertex that
// should not be there.
weights_seen weights_of(const loaded_graph& g) {
    weights_seen seen;
    seen.scale = g.weights.scale;
    seen.narrow = !g.weights.edge_narrow.empty();
    for (int64_t u = 0; u < g.n; ++u) {
        // Vertices of weight 0 are left out, so an expected map names just the weighted ones, and
        // an empty map means that no vertex weighs anything.
        if (vertex_weight(g.weights, static_cast<size_t>(u)) > 0)
            seen.vertices[vertex_text(g, u)] = vertex_weight(g.weights, static_cast<size_t>(u));
        // The entries of u run from offsets[u] up to, not including, offsets[u + 1]; the same
        // index e finds both the neighbour and the weight of the entry.
        for (int64_t e = g.graph.offsets[static_cast<size_t>(u)]; e < g.graph.offsets[static_cast<size_t>(u) + 1]; ++e) {
            const int32_t v = g.graph.neighbours[static_cast<size_t>(e)];
            // The order follows the vertex indices, not the texts, so both entries of an edge
            // build the same key. The input line "carol alice 1" is found under "alice-carol".
            const std::string key = u < v ? vertex_text(g, u) + "-" + vertex_text(g, v) : vertex_text(g, v) + "-" + vertex_text(g, u);
            const uint64_t w = edge_weight(g.weights, static_cast<size_t>(e));
            // emplace leaves an existing element alone, so at->second is still the weight from the
            // first entry when the second one arrives.
            const auto [at, fresh] = seen.edges.emplace(key, w);
            if (!fresh) {
                EXPECT_EQ(at->second, w) << "the two entries of " << key << " differ";
            }
        }
    }
    return seen;
}

struct graph_case {
    const char* name;
    // A std::string rather than a C string, because binary records contain zero bytes.
    std::string bytes;
    input_format format;
    // Empty leaves the choice of column to the format. Otherwise it is a column name from the
    // header line or a number counted from 1: "4" picks the last field of "1 2 x 4".
    std::string weight_column;
    uint64_t scale;
    std::map<std::string, uint64_t> edges;
    std::map<std::string, uint64_t> vertices;
};

std::ostream& operator<<(std::ostream& out, const graph_case& c) { return out << c.name; }

// bin32w records: ids and weights as little-endian 32-bit words.
std::string bin32w(const std::vector<uint32_t>& words) {
    std::string bytes(4 * words.size(), '\0');
    // Copies the words in the host's byte order, so the records come out little-endian on a
    // little-endian host.
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// One scale serves the whole graph, set by its finest weight: 1e-3 makes it 1000, so 0.5 becomes
// 500 and 2 becomes 2000. Repeated pairs add up after scaling, 0.5 + 0.25 + 1 giving 175 at scale
// 100. Self-loops go to their vertex, 5 + 0.5 giving 55 at scale 10. An edge of weight 0 stays in
// the graph.
std::vector<graph_case> graph_cases() {
    return {
        {"Integers", "1 2 3\n2 3 4\n", input_format::automatic, "", 1, {{"1-2", 3}, {"2-3", 4}}, {}},
        {"DecimalsShareTheFinestScale", "1 2 0.5\n2 3 1e-3\n3 4 2\n", input_format::automatic, "", 1000,
         {{"1-2", 500}, {"2-3", 1}, {"3-4", 2000}}, {}},
        {"RepeatedPairsAddInEitherOrientation", "1 2 0.5\n2 1 0.25\n1 2 1\n2 3 0\n", input_format::automatic, "", 100,
         {{"1-2", 175}, {"2-3", 0}}, {}},
        {"SelfLoopsWeighTheirVertex", "1 2 1\n2 2 5\n2 2 0.5\n3 3 1\n", input_format::automatic, "", 10,
         {{"1-2", 10}}, {{"2", 55}, {"3", 10}}},
        {"CommaSeparatedWithHeader", "src,dst,w\n1,2,2.5\n2,3,\"1.5\"\n", input_format::automatic, "", 10,
         {{"1-2", 25}, {"2-3", 15}}, {}},
        {"FirstLineIsARecord", "1 2 7\n2 3 1\n", input_format::edge_list, "", 1, {{"1-2", 7}, {"2-3", 1}}, {}},
        {"Names", "alice bob 2\nbob carol 0.5\ncarol alice 1\n", input_format::automatic, "", 10,
         {{"alice-bob", 20}, {"bob-carol", 5}, {"alice-carol", 10}}, {}},
        {"WeightColumnByNumber", "1 2 x 4\n2 3 y 5\n", input_format::automatic, "4", 1, {{"1-2", 4}, {"2-3", 5}}, {}},
        {"WeightColumnByName", "a;b;time;weight\n1;2;10;0.5\n2;3;11;2\n", input_format::automatic, "weight", 10,
         {{"1-2", 5}, {"2-3", 20}}, {}},
        {"WeightColumnByNameFarOut", "a,b,c,d,e,f\n1,2,0,0,0,\"3\"\n", input_format::automatic, "f", 1, {{"1-2", 3}}, {}},
        {"MatrixMarketReal",
         "%%MatrixMarket matrix coordinate real general\n3 3 4\n1 2 0.5\n2 1 0.5\n2 3 2.25\n3 3 1\n",
         input_format::automatic, "", 100, {{"1-2", 100}, {"2-3", 225}}, {{"3", 100}}},
        {"MatrixMarketInteger", "%%MatrixMarket matrix coordinate integer symmetric\n3 3 2\n2 1 4\n3 2 6\n",
         input_format::automatic, "", 1, {{"1-2", 4}, {"2-3", 6}}, {}},
        {"Native", "4 3\n0 1 0.5\n1 2 2\n2 0 1\n", input_format::native, "", 10, {{"0-1", 5}, {"1-2", 20}, {"0-2", 10}}, {}},
        {"Bin32w", bin32w({0, 1, 7, 1, 2, 4000000000u, 1, 0, 1, 2, 2, 9}), input_format::bin32w, "", 1,
         {{"0-1", 8}, {"1-2", 4000000000u}}, {{"2", 9}}},
        // The sum of a repeated pair no longer fits 32 bits: wide entries.
        {"Bin32wWideSum", bin32w({0, 1, 4000000000u, 1, 0, 4000000000u}), input_format::bin32w, "", 1,
         {{"0-1", 8000000000u}}, {}},
    };
}

// Used by the TEST_P below, whose rows run under the prefix Formats/. The plain TESTs that share
// this suite name derive from testing::Test and take no parameter.
class GraphWeightsTest : public testing::TestWithParam<graph_case> {};

TEST_P(GraphWeightsTest, ReadsEveryWeightExactly) {
    const graph_case& c = GetParam();
    read_options options;
    options.format = c.format;
    options.weighted = true;
    options.weight_column = c.weight_column;
    // The same bytes are read twice, and the expected values do not depend on how the reading is
    // split among threads.
    for (const int threads : {1, 3}) {
        options.threads = threads;
        // Five bytes cannot hold even the short line "1 2 3" with its line break, so with three
        // threads records have to be put together across block borders.
        options.block_bytes = threads == 1 ? 0 : 5;
        const weights_seen seen = weights_of(load_bytes(c.bytes, options));
        EXPECT_EQ(seen.scale, c.scale) << threads << " threads";
        EXPECT_EQ(seen.edges, c.edges) << threads << " threads";
        EXPECT_EQ(seen.vertices, c.vertices) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, GraphWeightsTest, testing::ValuesIn(graph_cases()),
                         test_support::row_name());

// The summed weight of an edge decides the width, not the weights as written: 4294967295 fits, but
// a repeated pair that adds 1 brings it to 2^32 and needs wide entries.
TEST(GraphWeightsTest, NarrowEntriesWhenEverySumFits) {
    read_options options;
    options.weighted = true;
    EXPECT_TRUE(weights_of(load_bytes("1 2 4294967295\n", options)).narrow);
    EXPECT_FALSE(weights_of(load_bytes("1 2 4294967295\n2 1 1\n", options)).narrow);
    EXPECT_FALSE(weights_of(load_bytes("1 2 4294967296\n", options)).narrow);
}

TEST(GraphWeightsTest, WithoutWeightedNothingIsWeighted) {
    const loaded_graph g = load_bytes("1 2 0.5\n2 3 7\n", read_options{});
    EXPECT_FALSE(weighted(g.weights));
    // Without the weighted option the third field is still noticed: both lines count as records
    // with extra fields.
    EXPECT_EQ(g.counts.extra_field_records, 2);
}

// The limit of a graph's total units: the largest total is accepted, one
// unit more is refused, whatever scale the units are of.
TEST(GraphWeightsTest, TheLargestTotalIsAcceptedAndOneUnitMoreRefused) {
    read_options options;
    options.weighted = true;
    const std::string largest = std::to_string(max_total_weight_units);
    // One below the limit, so that a second record of weight 1 reaches the limit exactly and one
    // of weight 2 passes it by a single unit.
    const std::string less = std::to_string(max_total_weight_units - 1);
    EXPECT_EQ(weights_of(load_bytes("1 2 " + less + "\n2 3 1\n", options)).edges.at("1-2"), max_total_weight_units - 1);
    EXPECT_THROW(load_bytes("1 2 " + less + "\n2 3 2\n", options), std::runtime_error);
    // At scale 10: 461168601842738790.3 is the whole limit.
    EXPECT_EQ(weights_of(load_bytes("1 2 461168601842738790\n2 3 0.3\n", options)).scale, 10u);
    // 0.4 in place of 0.3 makes 4611686018427387904 units of 1/10, one too many. The limit applies
    // to the scaled units, not to the weight they stand for.
    EXPECT_THROW(load_bytes("1 2 461168601842738790\n2 3 0.4\n", options), std::runtime_error);
    // A self-loop's weight counts too, and so do repeated pairs.
    EXPECT_THROW(load_bytes("1 2 " + less + "\n2 2 2\n", options), std::runtime_error);
    // Both records belong to the same edge, so here the sum of a single edge passes the limit.
    EXPECT_THROW(load_bytes("1 2 " + less + "\n2 1 2\n", options), std::runtime_error);
    // One edge may use up the whole limit by itself.
    EXPECT_NO_THROW(load_bytes("1 2 " + largest + "\n", options));
    // Loads the refused graph again for the sake of its message, which must give the limit
    // together with the scale in use. That it throws at all is already required above.
    try {
        load_bytes("1 2 461168601842738790\n2 3 0.4\n", options);
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("4611686018427387903 units of 1/10"), std::string::npos) << error.what();
    }
}

// ---------------------------------------------------------- vertex weights

TEST(VertexWeightsFileTest, AddsWeightsByIdOrNameAndRefinesTheScale) {
    read_options options;
    options.weighted = true;
    // The graph alone has scale 10, from 0.5, and vertex 30 already weighs 1 through its
    // self-loop.
    loaded_graph g = load_bytes("10 20 0.5\n20 30 1\n30 30 1\n", options);
    // The 0.25 raises the scale to 100, so the edges already read are rescaled too: 0.5 goes from
    // 5 units to 50. Vertex 30 adds 1 to its self-loop's 1 and ends at 200 units. The comment line
    // and the empty line carry no weight.
    add_vertex_weights("# prior\n10 0.25\n\n30 1\n", g);
    const weights_seen seen = weights_of(g);
    EXPECT_EQ(seen.scale, 100u);
    EXPECT_EQ(seen.edges, (std::map<std::string, uint64_t>{{"10-20", 50}, {"20-30", 100}}));
    EXPECT_EQ(seen.vertices, (std::map<std::string, uint64_t>{{"10", 25}, {"30", 200}}));

    // Read without weights, so an edge counts as 1. Once 1e-1 brings the scale to 10, that 1 shows
    // up as 10 units per edge.
    loaded_graph names = load_bytes("alice bob\nbob carol\n", read_options{});
    // A quoted name matches the same vertex as the bare one.
    add_vertex_weights("carol 3\n\"bob\" 1e-1\n", names);
    const weights_seen named = weights_of(names);
    EXPECT_EQ(named.scale, 10u);
    EXPECT_EQ(named.edges, (std::map<std::string, uint64_t>{{"alice-bob", 10}, {"bob-carol", 10}}));
    EXPECT_EQ(named.vertices, (std::map<std::string, uint64_t>{{"bob", 1}, {"carol", 30}}));
}

TEST(VertexWeightsFileTest, RefusesWhatNamesNoVertexOrNoWeight) {
    // Line numbers count from 1 within the vertex-weights text. The last row gives one vertex the
    // whole limit; the graph's two edges of weight 1 then push the total past it.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 1\n4 2\n", "line 2: the graph has no vertex '4'"},
        {"1 1\n2 1\n1 3\n", "line 3: vertex '1' was given a weight on line 1 already"},
        {"1 -2\n", "line 1: weight '-2' is negative"},
        {"1 x\n", "line 1: weight 'x' is not a decimal number"},
        {"1\n", "line 1: expected 'vertex weight', found 1 field"},
        {"1 2 3\n", "line 1: expected 'vertex weight', found 3 fields"},
        {"alice 1\n", "line 1: the graph has no vertex 'alice'"},
        {"1 4611686018427387903\n", "add up to more than a graph may weigh"},
    };
    for (const auto& c : cases) {
        // Loaded afresh for each row, because add_vertex_weights changes the graph it is given.
        loaded_graph g = load_bytes("1 2\n2 3\n", read_options{});
        try {
            add_vertex_weights(c.text, g);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test through GoogleTest.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// ---------------------------------------------------- one-line errors

struct error_case {
    const char* name;
    std::vector<std::string> arguments;  // before the file
    std::string bytes;
    // Compared as the start of the text, so a row may stop before a longer explanation ends.
    const char* message;  // after "densest: FILE: "
};

std::ostream& operator<<(std::ostream& out, const error_case& c) { return out << c.name; }

std::vector<error_case> error_cases() {
    const std::string mtx = "%%MatrixMarket matrix coordinate real general\n2 2 1\n";
    return {
        {"EdgeListNegative", {"--weighted"}, "1 2 1\n2 3 -0.5\n",
         "line 2: weight '-0.5' is negative; weights must be at least 0 (with negative weights the densest subgraph "
         "problem is NP-hard)"},
        {"EdgeListNaN", {"--weighted"}, "1 2 NaN\n", "line 1: weight 'NaN' is not a number (NaN)"},
        {"EdgeListInfinite", {"--weighted"}, "1 2 1\n1 3 inf\n", "line 2: weight 'inf' is infinite"},
        {"EdgeListUnreadable", {"--weighted"}, "1 2 1\n\n1 3 heavy\n", "line 3: weight 'heavy' is not a decimal number"},
        {"EdgeListMissing", {"--weighted"}, "1 2 1\n1 3\n", "line 2: expected a weight in field 3, found 2 fields"},
        {"EdgeListTooPrecise", {"--weighted"}, "1 2 1e-19\n",
         "line 1: weight '1e-19' has more than 18 decimals, which weights are read exactly to"},
        {"EdgeListTooLarge", {"--weighted"}, "1 2 5e18\n", "line 1: weight '5e18' is too large"},
        {"FirstLineNegative", {"--weighted", "--header", "no"}, "1 2 -1\n", "line 1: weight '-1' is negative"},
        // The first line is a record (it holds ids): its problem comes first.
        {"FirstLineBeforeLaterLines", {"--weighted"}, "1 2 x\n2 3 -1\n", "line 1: weight 'x' is not a decimal number"},
        {"FirstNamesBeforeLaterLines", {"--weighted", "--header", "no"}, "a b\nb c -1\n",
         "line 1: expected a weight in field 3, found 2 fields"},
        {"CsvNegative", {"--weighted"}, "a,b,w\n1,2,3\n2,3,\"-1\"\n", "line 3: weight '-1' is negative"},
        {"CsvColumnMissing", {"--weighted", "--weight-column", "4"}, "1,2,3\n2,3,4,5\n",
         "line 1: expected a weight in field 4, found 3 fields"},
        {"CsvNoSuchColumn", {"--weighted", "--weight-column", "weight"}, "a,b,w\n1,2,3\n",
         "line 1: no column is named 'weight' in the header line (--weight-column)"},
        {"CsvColumnOfEndpoints", {"--weighted", "--weight-column", "b"}, "a,b,w\n1,2,3\n",
         "line 1: the column 'b' holds the edges' endpoints, not their weights (--weight-column)"},
        {"TotalTooLarge", {"--weighted"}, "1 2 4e18\n2 3 4e18\n", "the weights add up to more than a graph may weigh"},
        {"MatrixMarketNegative", {"--weighted"}, mtx + "1 2 -3\n", "line 3: value '-3' is negative"},
        {"MatrixMarketNaN", {"--weighted"}, mtx + "1 2 nan\n", "line 3: value 'nan' is not a number (NaN)"},
        {"MatrixMarketMissing", {"--weighted"}, mtx + "1 2\n", "line 3: expected a value after the row and column index"},
        {"MatrixMarketIntegerFraction", {"--weighted"},
         "%%MatrixMarket matrix coordinate integer general\n2 2 1\n1 2 2.5\n",
         "line 3: value '2.5' is no integer, as the banner's field 'integer' says"},
        {"MatrixMarketPattern", {"--weighted"}, "%%MatrixMarket matrix coordinate pattern general\n2 2 1\n1 2\n",
         "line 1: a pattern Matrix Market file holds no values to weigh its edges with; read it without --weighted"},
        {"MatrixMarketComplex", {"--weighted"}, "%%MatrixMarket matrix coordinate complex general\n2 2 1\n1 2 1 0\n",
         "line 1: a complex Matrix Market file's values are no weights"},
        {"NativeNegative", {"--weighted", "--format", "native"}, "3 2\n0 1 1\n1 2 -1\n",
         "input line 3: weight '-1' is negative"},
        {"NativeMissing", {"--weighted", "--format", "native"}, "3 2\n0 1 1\n1 2\n",
         "input line 3: expected 'u v w', an edge and its weight"},
        {"Bin32wCut", {"--format", "bin32w"}, std::string(13, '\0'),
         "the bin32w input holds 13 bytes, which is not a whole number of 12-byte records"},
    };
}

class WeightErrorTest : public testing::TestWithParam<error_case> {};

// Runs the program itself on a file, so the exit status and both output streams are checked along
// with the wording.
TEST_P(WeightErrorTest, OneLineNamingTheLineAndTheValue) {
    const error_case& c = GetParam();
    scratch_folder folder;
    const std::string path = folder.path("graph");
    write_file(path, c.bytes);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(path);
    const test_support::process_result run = run_densest(arguments);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    const std::string start = "densest: " + path + ": " + c.message;
    // The expected start is built from the real path, which is known only once the scratch folder
    // exists. Taking a prefix of a shorter text returns what there is, so a short message shows up
    // as a difference.
    EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
    // One line break in the whole text, together with the check that it comes last, means the
    // error is a single complete line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Formats, WeightErrorTest, testing::ValuesIn(error_cases()),
                         test_support::row_name());

TEST(WeightErrorTest, VertexWeightsFileErrorsNameTheFileAndLine) {
    scratch_folder folder;
    write_file(folder.path("graph"), "1 2\n2 3\n");
    write_file(folder.path("priors"), "1 0.5\n7 1\n");
    const test_support::process_result run =
        run_densest({"--vertex-weights", folder.path("priors"), folder.path("graph")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "densest: " + folder.path("priors") + ": line 2: the graph has no vertex '7'\n");
}

// ------------------------------------------------------------ weighted runs

// Each case holds the answer, proved optimal, of the weights as read.
struct run_case {
    const char* name;
    std::string graph;
    std::vector<std::string> arguments;  // before the file; "PRIORS" stands for the vertex-weights file
    std::string priors;
    std::string vertices;  // the JSON array
    // num / den is the density in lowest terms and in the weights' own measure, not in scaled
    // units: 0.5 on two vertices is 1 / 4.
    int64_t num;
    int64_t den;
};

std::ostream& operator<<(std::ostream& out, const run_case& c) { return out << c.name; }

class WeightedRunTest : public testing::TestWithParam<run_case> {};

// Runs the program for its JSON summary and compares the fields as text, so the vertex list must
// match in order and spacing as well.
TEST_P(WeightedRunTest, TheAnswerOfTheWeightsRead) {
    const run_case& c = GetParam();
    scratch_folder folder;
    write_file(folder.path("graph"), c.graph);
    // Written for every row, even when empty; the program is told of it only where the arguments
    // contain PRIORS.
    write_file(folder.path("priors"), c.priors);
    std::vector<std::string> arguments = {"--json", "--quiet"};
    // The table is built before any scratch folder exists, so the placeholder is replaced by the
    // real path here.
    for (const std::string& a : c.arguments) arguments.push_back(a == "PRIORS" ? folder.path("priors") : a);
    arguments.push_back(folder.path("graph"));
    const test_support::process_result run = run_densest(arguments);
    // Stops the test at a failed run, showing its standard error, instead of going on to parse a
    // summary.
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const auto summary = densest_test::parse_summary(run.out);
    EXPECT_EQ(summary.at("vertices"), c.vertices);
    EXPECT_EQ(summary.at("density_num"), std::to_string(c.num));
    EXPECT_EQ(summary.at("density_den"), std::to_string(c.den));
    EXPECT_EQ(summary.at("optimal"), "true");
}

// The answer maximises total weight over number of vertices. SelfLoopWeighsItsVertex: {3} alone
// gives 5 / 1, while all three vertices give 6 / 3. VertexWeights: {3} gives 2 / 1, ahead of {2,
// 3} with 3 / 2 and of the whole graph with 4 / 3. RepeatedPairsAdd: the two 1.5 make 3 on two
// vertices, ahead of 4 / 3 for all.
INSTANTIATE_TEST_SUITE_P(
    Weights, WeightedRunTest,
    testing::Values(
        // {1, 2} weighs 10 on 2 vertices; the triangle 12 on 3.
        run_case{"HeavyEdge", "1 2 10\n2 3 1\n3 1 1\n3 4 1\n", {"--weighted"}, "", "[1,2]", 5, 1},
        // 0.5 / 2 = 0.75 / 3: the largest densest set.
        run_case{"DecimalsTie", "1 2 0.5\n2 3 0.25\n", {"--weighted"}, "", "[1,2,3]", 1, 4},
        run_case{"RepeatedPairsAdd", "1 2 1\n2 3 1.5\n3 2 1.5\n", {"--weighted"}, "", "[2,3]", 3, 2},
        run_case{"SelfLoopWeighsItsVertex", "1 2 1\n3 3 5\n3 1 0\n", {"--weighted"}, "", "[3]", 5, 1},
        run_case{"VertexWeights", "1 2 1\n2 3 1\n", {"--vertex-weights", "PRIORS"}, "3 2\n", "[3]", 2, 1},
        // Every weight 1: the unweighted answer, the K4.
        run_case{"AllOnes", "10 11 1\n10 12 1\n10 13 1\n11 12 1\n11 13 1\n12 13 1\n13 14 1\n14 15 1\n",
                 {"--weighted"}, "", "[10,11,12,13]", 3, 2},
        run_case{"ZeroWeights", "1 2 0\n2 3 0\n3 4 2\n", {"--weighted"}, "", "[3,4]", 1, 1}),
    test_support::row_name());

}  // namespace
