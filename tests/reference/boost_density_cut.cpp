// Goldberg's network in a Boost adjacency_list, solved by the library's
// push-relabel or Boykov-Kolmogorov maximum flow; the cut is read from the
// residual capacities the library leaves.
#include "boost_density_cut.h"

// GCC warns inside the library's edge iterators (an optional it cannot see
// is set before use) once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/boykov_kolmogorov_max_flow.hpp>
#include <boost/graph/push_relabel_max_flow.hpp>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace {

using traits = boost::adjacency_list_traits<boost::vecS, boost::vecS, boost::directedS>;
using network = boost::adjacency_list<
    boost::vecS, boost::vecS, boost::directedS,
    boost::property<boost::vertex_color_t, boost::default_color_type,
                    boost::property<boost::vertex_distance_t, long,
                                    boost::property<boost::vertex_predecessor_t, traits::edge_descriptor>>>,
    boost::property<boost::edge_capacity_t, long,
                    boost::property<boost::edge_residual_capacity_t, long,
                                    boost::property<boost::edge_reverse_t, traits::edge_descriptor>>>>;

// An arc a -> b of capacity `forward` and its reverse of capacity `backward`.
void add_pair(network& g, long a, long b, long forward, long backward) {
    auto capacity = boost::get(boost::edge_capacity, g);
    auto reverse = boost::get(boost::edge_reverse, g);
    // Both arcs have to exist before either can name the other as its reverse. The flow algorithms
    // push along one and give back along the other, so neither may lack its partner.
    const auto there = boost::add_edge(static_cast<size_t>(a), static_cast<size_t>(b), g).first;
    const auto back = boost::add_edge(static_cast<size_t>(b), static_cast<size_t>(a), g).first;
    capacity[there] = forward;
    capacity[back] = backward;
    reverse[there] = back;
    reverse[back] = there;
}

}  // namespace

bool goldberg_network_fits(int64_t edges, int64_t max_degree, int64_t p, int64_t q) {
    // 128 bits hold twice the product of two 64-bit values, so the test itself cannot overflow.
    // With 10 edges, a largest degree of 4, p = 5 and q = 3 it compares 24, 10 and 60 with the
    // limit.
    __extension__ typedef __int128 wide;
    const wide limit = std::numeric_limits<int64_t>::max();
    return p >= 0 && q >= 1 && static_cast<wide>(2) * max_degree * q <= limit && static_cast<wide>(2) * p <= limit &&
           static_cast<wide>(2) * edges * q <= limit;
}

boost_cut boost_density_cut(const simple_graph& graph, int64_t p, int64_t q, boost_flow algorithm) {
    const long n = static_cast<long>(vertex_count(graph));
    int64_t max_degree = 0;
    for (long u = 0; u < n; ++u) max_degree = std::max(max_degree, degree(graph, u));
    // Tested before any capacity is computed, because the products below are formed in 64 bits.
    if (!goldberg_network_fits(edge_count(graph), max_degree, p, q))
        throw std::overflow_error("Goldberg's network does not fit 64-bit capacities");

    // The two extra vertices come after the graph's own, so vertex u has the same id in the
    // network and the cut needs no translation.
    const long source = n;
    const long sink = n + 1;
    network g(static_cast<size_t>(n) + 2);
    for (long u = 0; u < n; ++u) {
        add_pair(g, source, u, static_cast<long>(degree(graph, u) * q), 0);
        add_pair(g, u, sink, static_cast<long>(2 * p), 0);
        for (int64_t a = graph.offsets[static_cast<size_t>(u)]; a < graph.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const long w = graph.neighbours[static_cast<size_t>(a)];
            // An edge is listed at both ends, and u < w takes it once: 2 - 5 is added from the
            // list of 2 and skipped in that of 5. Adding it twice would double its capacity.
            if (u < w) add_pair(g, u, w, static_cast<long>(q), static_cast<long>(q));
        }
    }

    boost_cut out;
    const auto start = std::chrono::steady_clock::now();
    // Either call leaves the residual capacities in the graph's own edge property, which the
    // search below reads.
    if (algorithm == boost_flow::push_relabel)
        out.flow = boost::push_relabel_max_flow(g, static_cast<size_t>(source), static_cast<size_t>(sink));
    else
        out.flow = boost::boykov_kolmogorov_max_flow(g, static_cast<size_t>(source), static_cast<size_t>(sink));
    out.flow_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The sink side: every vertex with a residual path to the sink.
    auto residual = boost::get(boost::edge_residual_capacity, g);
    auto reverse = boost::get(boost::edge_reverse, g);
    std::vector<char> to_sink(static_cast<size_t>(n) + 2, 0);
    // A breadth-first search backwards from the sink. Nothing is popped: head walks along the
    // vector while new vertices are appended to it.
    std::vector<long> queue = {sink};
    to_sink[static_cast<size_t>(sink)] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        for (const auto& arc : boost::make_iterator_range(boost::out_edges(static_cast<size_t>(queue[head]), g))) {
            // The network stores outgoing arcs only, so the arc that enters queue[head] is found
            // as the reverse of one that leaves it.
            const auto into = reverse[arc];  // x -> queue[head]
            const long x = static_cast<long>(boost::source(into, g));
            // Marking a vertex when it is queued, not when it is scanned, lets it enter the queue
            // at most once.
            if (to_sink[static_cast<size_t>(x)] == 0 && residual[into] > 0) {
                to_sink[static_cast<size_t>(x)] = 1;
                queue.push_back(x);
            }
        }
    }
    // Vertices that cannot reach the sink form the side, including those that a search from the
    // source would miss. For a triangle with p = q = 1 the flow is 6 and fills all three sink arcs
    // of capacity 2, so the side is the whole triangle and not the equally good empty set.
    for (long u = 0; u < n; ++u)
        if (to_sink[static_cast<size_t>(u)] == 0) out.side.push_back(static_cast<int32_t>(u));
    return out;
}
