// The straightforward version: every step written the plainest way the
// standard library allows, so that it is easy to check by reading. Speed
// does not matter here.
#include "straightforward.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <queue>
#include <string>

namespace straightforward {

namespace {

std::size_t at(long long i) { return static_cast<std::size_t>(i); }

// Edge e owns the arcs 2e and 2e + 1, so the partner of 6 is 7 and the partner of 7 is 6.
int partner(int a) { return a % 2 == 1 ? a - 1 : a + 1; }

// (key, vertex) ordered by key ascending, then vertex id ascending; a NaN
// key goes after every number.
bool key_before(const std::pair<double, int>& a, const std::pair<double, int>& b) {
    // NaN compares false with everything, so without this case it would tie with every number and
    // the order would no longer be the strict weak ordering that std::sort and std::priority_queue
    // require.
    const bool a_nan = std::isnan(a.first);
    const bool b_nan = std::isnan(b.first);
    if (a_nan || b_nan) {
        if (a_nan && b_nan) return a.second < b.second;
        return b_nan;  // the number goes first
    }
    if (a.first < b.first) return true;
    if (b.first < a.first) return false;
    return a.second < b.second;
}

// std::priority_queue puts on top the element that is "largest" under its
// comparator, so the comparator answers "does a come after b".
struct key_after {
    bool operator()(const std::pair<double, int>& a, const std::pair<double, int>& b) const {
        // The swapped arguments bring the smallest key to the top, and among equal keys the
        // smallest id.
        return key_before(b, a);
    }
};

// Load ascending, NaN loads last, ties by vertex id.
bool load_before(double load_a, int a, double load_b, int b) {
    return key_before({load_a, a}, {load_b, b});
}

double plain_norm_of_differences(const std::vector<double>& values, double factor,
                                 const std::vector<double>& reference, long long n) {
    if (n < 1) return 0.0;
    double sum = 0.0;
    for (long long u = 0; u < n; ++u) {
        // The factor applies to the value only, not to the reference: values {2, 4} with factor
        // 0.5 and reference {1, 0} differ by 0 and 2, which gives a norm of 2.
        const double d = factor * values[at(u)] - reference[at(u)];
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

input read_input(std::istream& in) {
    input result;
    in >> result.n >> result.m;
    // The lists must exist before the edges are read, since the ids index them directly. Each id
    // has to lie in 0 .. n - 1.
    result.lists.resize(at(result.n));
    for (long long e = 0; e < result.m; ++e) {
        int u = 0;
        int v = 0;
        in >> u >> v;
        // The first endpoint gets the even arc and the second the odd one: edge 3 given as "4 9"
        // puts (9, 6) in list 4 and (4, 7) in list 9. A self-loop puts both arcs in one list, and
        // a repeated edge gets arcs of its own.
        const int arc = static_cast<int>(2 * e);
        result.lists[at(u)].push_back({v, arc});
        result.lists[at(v)].push_back({u, arc + 1});
    }
    std::string line;
    // Extraction with >> stops before the newline. Without this call the loop below would first
    // see that empty rest, and std::stod would throw on it.
    std::getline(in, line);  // the rest of the line of the last token
    result.reference.assign(at(result.n), 0.0);
    std::size_t j = 0;
    while (std::getline(in, line)) {
        // at() throws when there are more lines than vertices, and std::stod throws on a line
        // without a number, a blank one included. Vertices without a line keep the reference 0.
        result.reference.at(j) = std::stod(line);
        result.has_reference = true;
        ++j;
    }
    return result;
}

adjacency_list to_adjacency_list(const graph& lists) {
    adjacency_list flat;
    // There is one offset more than there are vertices: lists of 2, 0 and 1 entries give 0, 2, 2,
    // 3. The entries keep their order, so sums over a list round the same way in both forms.
    flat.offsets.push_back(0);
    for (const auto& list : lists) {
        for (const auto& entry : list) flat.entries.push_back({entry.first, entry.second});
        flat.offsets.push_back(static_cast<int64_t>(flat.entries.size()));
    }
    return flat;
}

graph from_adjacency_list(const adjacency_list& flat) {
    graph lists;
    // Written as u + 1 < size because size - 1 would wrap around for empty offsets.
    for (std::size_t u = 0; u + 1 < flat.offsets.size(); ++u) {
        lists.emplace_back();
        for (int64_t i = flat.offsets[u]; i < flat.offsets[u + 1]; ++i) {
            lists.back().push_back({flat.entries[at(i)].first, flat.entries[at(i)].second});
        }
    }
    return lists;
}

// Peels the vertex of smallest remaining degree, lower id first, and gives it full weight on its
// edges to vertices still present. For the path 0 - 1 - 2 with edges 0 1 and 1 2, vertex 0 takes
// arc 0, vertex 1 takes arc 2 and vertex 2 nothing, so the result is {1, 0, 1, 0}.
std::vector<double> get_initial(const graph& lists, long long n, long long m) {
    std::vector<double> result(at(2 * m), 0.0);
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<std::pair<int, int>>>
        queue;
    std::vector<int> degree(at(n));
    for (long long v = 0; v < n; ++v) {
        degree[at(v)] = static_cast<int>(lists[at(v)].size());
        queue.push({degree[at(v)], static_cast<int>(v)});
    }
    std::vector<bool> removed(at(n), false);
    while (!queue.empty()) {
        const int b = queue.top().second;
        queue.pop();
        // Outdated entries stay in the queue. Degrees only fall, so the newest entry of a vertex
        // comes out first and the older ones are dropped here.
        if (removed[at(b)]) continue;
        for (const auto& entry : lists[at(b)]) {
            const int h = entry.first;
            if (removed[at(h)]) continue;
            // A self-loop leaves the degree alone, but both its arcs get weight 1, because b is
            // marked as removed only after its list is done.
            if (h != b) {
                degree[at(h)] -= 1;
                queue.push({degree[at(h)], h});
            }
            result[at(entry.second)] = 1.0;
        }
        removed[at(b)] = true;
    }
    return result;
}

// Peels by degree plus load and returns the best density met on the way. With zero loads, four
// mutually joined vertices and a fifth hanging from one of them start at 7 / 5 = 1.4; the fifth
// has the smallest key, and removing it leaves 6 / 4 = 1.5, which is the result.
double current_density(const graph& lists, const std::vector<double>& scaled_loads,
                       const std::vector<double>& arc_weights, long long n, long long m, long long scale) {
    std::vector<double> key(at(n));
    std::priority_queue<std::pair<double, int>, std::vector<std::pair<double, int>>, key_after> queue;
    for (long long v = 0; v < n; ++v) {
        key[at(v)] = static_cast<double>(lists[at(v)].size()) + scaled_loads[at(v)];
        queue.push({key[at(v)], static_cast<int>(v)});
    }
    double best = static_cast<double>(m) / static_cast<double>(n);
    std::vector<bool> removed(at(n), false);
    long long edges_left = m;
    long long vertices_left = n;
    while (!queue.empty()) {
        const int b = queue.top().second;
        queue.pop();
        if (removed[at(b)]) continue;
        for (const auto& entry : lists[at(b)]) {
            const int g = entry.first;
            if (removed[at(g)]) continue;
            // The neighbour loses what it held of this edge: 1 from its degree and the scaled
            // weight on its own arc, which is the partner of the arc in b's list.
            const int p = partner(entry.second);
            const double t = static_cast<double>(scale) * arc_weights[at(p)];
            // The queued key and the kept key subtract in different groupings and can differ in
            // the last bits. Merging the two could change which of two nearly equal vertices is
            // peeled first.
            queue.push({(key[at(g)] - t) - 1.0, g});
            edges_left -= 1;
            key[at(g)] = key[at(g)] - (t + 1.0);
        }
        vertices_left -= 1;
        // After the last removal no vertex is left to divide by.
        if (vertices_left > 0) {
            const double candidate = static_cast<double>(edges_left) / static_cast<double>(vertices_left);
            if (candidate > best) best = candidate;
        }
        removed[at(b)] = true;
    }
    return best;
}

// Unlike current_density, this fixes the removal order once from the loads; degrees play no part
// and nothing is updated as vertices go.
double current_density_sorting(const graph& lists, const std::vector<double>& loads, long long n, long long m) {
    std::vector<int> order(at(n));
    for (long long v = 0; v < n; ++v) order[at(v)] = static_cast<int>(v);
    // The tie on the id leaves no two vertices equal, so the result does not depend on how
    // std::sort treats equal elements.
    std::sort(order.begin(), order.end(),
              [&loads](int a, int b) { return load_before(loads[at(a)], a, loads[at(b)], b); });
    double best = static_cast<double>(m) / static_cast<double>(n);
    std::vector<bool> removed(at(n), false);
    long long edges_left = m;
    long long vertices_left = n;
    for (const int v : order) {
        for (const auto& entry : lists[at(v)]) {
            // An edge between two vertices is counted off when the first of them goes; at the
            // second its neighbour is already marked.
            if (!removed[at(entry.first)]) edges_left -= 1;
        }
        vertices_left -= 1;
        if (vertices_left != 0) {
            const double candidate = static_cast<double>(edges_left) / static_cast<double>(vertices_left);
            if (candidate > best) best = candidate;
        }
        removed[at(v)] = true;
    }
    return best;
}

fista_vectors fista_start(const graph& lists, long long n, long long m) {
    long long longest = 0;
    for (const auto& list : lists) longest = std::max(longest, static_cast<long long>(list.size()));
    // Without edges this is infinity, which does no harm because the step is applied per arc only.
    const double learning_rate = 0.9 / static_cast<double>(longest);
    fista_vectors v;
    v.x = get_initial(lists, n, m);
    v.x_prev = v.x;
    v.y = v.x_prev;
    v.z.assign(at(2 * m), 0.0);
    v.loads.assign(at(n), 0.0);
    // These loads serve the density that run_fista computes before its first iteration;
    // fista_iteration sums them afresh.
    for (long long u = 0; u < n; ++u) {
        for (const auto& entry : lists[at(u)]) v.loads[at(u)] += v.y[at(entry.second)];
    }
    v.step = learning_rate + learning_rate;
    v.t = 1.0;
    return v;
}

void fista_iteration(const graph& lists, fista_vectors& v, bool parallel_grouping) {
    // gradient step at y
    for (std::size_t u = 0; u < lists.size(); ++u) {
        v.loads[u] = 0.0;
        for (const auto& entry : lists[u]) v.loads[u] += v.y[at(entry.second)];
        // A second pass over the list, because the gradient needs the complete load of the vertex.
        for (const auto& entry : lists[u]) {
            v.z[at(entry.second)] = v.y[at(entry.second)] - v.loads[u] * v.step;
        }
    }
    // momentum
    const double t_next = (std::sqrt(v.t * v.t * 4.0 + 1.0) + 1.0) * 0.5;
    // At t = 1, t_next is about 1.618, so c1 is 0 and c2 about 0.618: the first iteration has no
    // momentum from x_prev.
    const double c1 = (v.t - 1.0) / t_next;
    const double c2 = v.t / t_next;
    // projection and extrapolation
    for (const auto& list : lists) {
        for (const auto& entry : list) {
            const std::size_t a = at(entry.second);
            const std::size_t p = at(partner(entry.second));
            double w = 0.0;
            // Both branches compute the nearest point at which the two arcs of an edge sum to 1,
            // but they round differently. With z of 0.9 and 0.3 the arc gets 0.8 and its partner
            // 0.2; with 1.4 and 0 they get 1.2 and -0.2, which are clamped to 1 and 0.
            if (parallel_grouping) {
                w = ((v.z[a] - v.z[p]) + 1.0) * 0.5;
            } else {
                w = ((1.0 + v.z[a]) - v.z[p]) * 0.5;
            }
            if (w < 0.0) {
                v.x[a] = 0.0;
            } else if (w > 1.0) {
                v.x[a] = 1.0;
            } else {
                v.x[a] = w;
            }
            // The right-hand side still needs the old y and the old x_prev of this arc, so x_prev
            // is replaced only after the whole pass. The loads are not refreshed and remain those
            // of the y this iteration began with.
            if (parallel_grouping) {
                v.y[a] = (v.x[a] - v.y[a]) * c2 + ((v.x[a] - v.x_prev[a]) * c1 + v.x[a]);
            } else {
                v.y[a] = ((v.x[a] - v.x_prev[a]) * c1 + (v.x[a] - v.y[a]) * c2) + v.x[a];
            }
        }
    }
    // save the iterate
    v.x_prev = v.x;
    v.t = t_next;
}

namespace {

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "Time=" and the milliseconds between two readings, or "T".
void write_time(std::ostream& out, const run_settings& options, long long start, long long end, const char* unit) {
    // The division drops the fraction: 2999999 ns print as 2.
    out << "Time=";
    if (options.real_times)
        out << (end - start) / 1000000;
    else
        out << 'T';
    out << unit << std::endl;
}

}  // namespace

void run_fista(const input& in, long long iterations, int density_period, bool parallel_grouping, std::ostream& out,
               const run_settings& options) {
    const long long n = in.n;
    const long long m = in.m;
    long long longest = 0;
    for (const auto& list : in.lists) longest = std::max(longest, static_cast<long long>(list.size()));
    out << "Learning rate = " << 0.9 / static_cast<double>(longest) << std::endl;
    fista_vectors v = fista_start(in.lists, n, m);
    double best_density = current_density(in.lists, v.loads, v.x, n, m, 1);
    // With no iterations the learning rate is the only line written.
    if (iterations <= 0) return;
    double best_sorting_density = 0.0;
    for (long long i = 1; i <= iterations; ++i) {
        const int k = static_cast<int>(i);
        const long long start = now_ns();
        if (options.fista_core != nullptr)
            options.fista_core(in.lists, v);
        else
            fista_iteration(in.lists, v, parallel_grouping);
        const long long end = now_ns();
        out << "Iteration=" << k << std::endl;
        write_time(out, options, start, end, " miliseconds");
        if (in.has_reference) {
            // The error needs the plain loads, so it comes before they are multiplied by k below.
            out << "Error=" << plain_norm_of_differences(v.loads, 1.0, in.reference, n) << std::endl;
        }
        if (n >= 1) {
            // Scaling in place is possible because the next iteration recomputes the loads from y.
            // A fista_core passed in the settings has to do the same.
            for (double& load : v.loads) load = load * static_cast<double>(k);
        }
        // A period of 0 turns this density off, and testing it first avoids a remainder by zero.
        if (density_period != 0 && k % density_period == 0) {
            const double d = current_density(in.lists, v.loads, v.x, n, m, i);
            if (d > best_density) best_density = d;
        }
        out << "Best density=" << best_density << std::endl;
        const double s = current_density_sorting(in.lists, v.loads, n, m);
        if (s > best_sorting_density) best_sorting_density = s;
        out << "Sorting density=" << best_sorting_density << std::endl;
        double norm = 0.0;
        if (n >= 1) {
            // Undoes the scaling inside the sum: a load of 0.5 at k = 4 is stored as 2, and 2 * 2
            // / 16 = 0.25 is its plain square.
            const double g = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
            double sum = 0.0;
            for (const double load : v.loads) sum += load * load * g;
            norm = std::sqrt(sum);
        }
        out << "Sum of squares=" << norm << std::endl;
        // True for the last two iterations: of 10, the 9th and the 10th write the vector.
        if (i + 1 >= iterations) write_load_vector(out, v.loads, 1.0 / static_cast<double>(k));
        out << std::endl;
    }
}

frankwolfe_vectors frankwolfe_start(const graph& lists, long long n, long long m) {
    frankwolfe_vectors v;
    v.x.assign(at(2 * m), 0.5);
    v.s.assign(at(2 * m), 0.0);
    v.load_sum.assign(at(n), 0.0);
    for (long long u = 0; u < n; ++u) {
        for (const auto& entry : lists[at(u)]) v.load_sum[at(u)] += v.x[at(entry.second)];
    }
    return v;
}

void frankwolfe_iteration(const graph& lists, frankwolfe_vectors& v, long long i) {
    // The step is 2/3 at i = 1 and 1/2 at i = 2, so later directions move the weights less.
    const double gamma = 2.0 / static_cast<double>(i + 2);
    const double keep = 1.0 - gamma;
    for (std::size_t u = 0; u < lists.size(); ++u) {
        for (const auto& entry : lists[u]) {
            const std::size_t a = at(entry.second);
            const std::size_t p = at(partner(entry.second));
            // The whole edge goes to the end with the smaller load sum. Each edge is visited from
            // both ends and the later visit decides, which matters only for equal sums: there the
            // vertex with the lower id gets the 1.
            if (v.load_sum[at(entry.first)] > v.load_sum[u]) {
                v.s[a] = 1.0;
                v.s[p] = 0.0;
            } else {
                v.s[a] = 0.0;
                v.s[p] = 1.0;
            }
        }
    }
    // The new weights are a weighted mean, so the two arcs of an edge still sum to 1: at i = 1
    // they go from 0.5 each to 5/6 and 1/6. All directions must be known by now, as they depend on
    // the old load sums.
    for (std::size_t a = 0; a < v.x.size(); ++a) v.x[a] = keep * v.x[a] + gamma * v.s[a];
    for (std::size_t u = 0; u < lists.size(); ++u) {
        // The sum is not cleared first: it holds the loads of the start plus those of each
        // iteration so far.
        for (const auto& entry : lists[u]) v.load_sum[u] += v.x[at(entry.second)];
    }
}

void run_frankwolfe(const input& in, long long iterations, std::ostream& out, const run_settings& options) {
    const long long n = in.n;
    const long long m = in.m;
    frankwolfe_vectors v = frankwolfe_start(in.lists, n, m);
    double best_density = static_cast<double>(m) / static_cast<double>(n);
    double best_sorting_density = 0.0;
    for (long long i = 1; i <= iterations; ++i) {
        const long long start = now_ns();
        frankwolfe_iteration(in.lists, v, i);
        const long long end = now_ns();
        // The load sum grows with the iterations, so the arc weights are scaled by i to be of
        // comparable size when a key is lowered.
        const double d = current_density(in.lists, v.load_sum, v.x, n, m, i);
        if (d > best_density) best_density = d;
        out << "Iteration=" << static_cast<int>(i) << std::endl;
        write_time(out, options, start, end, "");
        out << "Best density=" << best_density << std::endl;
        const double e = current_density_sorting(in.lists, v.load_sum, n, m);
        if (e > best_sorting_density) best_sorting_density = e;
        out << "Sorting density=" << best_sorting_density << std::endl;
        // Turns the accumulated sum into a per-iteration figure for the error and the printed
        // vector; the sum itself is left as it is, because the next iteration adds to it.
        const double f = 1.0 / static_cast<double>(i);
        if (in.has_reference) {
            out << "Error=" << plain_norm_of_differences(v.load_sum, f, in.reference, n) << std::endl;
        }
        double norm = 0.0;
        if (n >= 1) {
            const double q = 1.0 / (static_cast<double>(i) * static_cast<double>(i));
            double sum = 0.0;
            for (const double load : v.load_sum) sum += (load * load) * q;
            norm = std::sqrt(sum);
        }
        out << "Sum of squares=" << norm << std::endl;
        if (i + 1 >= iterations) write_load_vector(out, v.load_sum, f);
    }
}

void write_load_vector(std::ostream& out, const std::vector<double>& values, double factor) {
    out << "b vector=[";
    // Each value is followed by a comma, the last one too: {0.5, 1} with factor 1 prints as
    // [0.5,1,] and an empty vector as [].
    for (const double value : values) out << factor * value << ",";
    out << "]" << std::endl;
}

}  // namespace straightforward
