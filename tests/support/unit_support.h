// Small helpers shared by the unit tests: in-memory files for the reader
// and the report writers, building graphs from edge lists, random graphs,
// numbers as the report prints them, and bit-exact comparison of doubles.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "graph.h"
#include "reader.h"
#include "report.h"
#include "straightforward.h"

namespace unit {

// An anonymous in-memory file; closed when the object goes away.
class memory_file {
public:
    memory_file() : fd_(::memfd_create("unit_test", 0)) {
        if (fd_ < 0) throw std::runtime_error("memfd_create failed");
    }
    explicit memory_file(const std::string& text) : memory_file() {
        write_all(text);
        rewind();
    }
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;
    ~memory_file() { ::close(fd_); }

    int fd() const { return fd_; }
    void rewind() { ::lseek(fd_, 0, SEEK_SET); }
    void write_all(const std::string& text) {
        const char* data = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t done = ::write(fd_, data, left);
            if (done <= 0) throw std::runtime_error("write to memory file failed");
            data += done;
            left -= static_cast<size_t>(done);
        }
    }
    // Everything written so far.
    std::string contents() {
        std::string text;
        ::lseek(fd_, 0, SEEK_SET);
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got <= 0) break;
            text.append(chunk, static_cast<size_t>(got));
        }
        return text;
    }

private:
    int fd_;
};

// Runs `body` with the report lines going to a memory file and returns
// what was written; the report goes back to standard output afterwards.
inline std::string capture_report(const std::function<void()>& body) {
    memory_file file;
    set_report_descriptor(file.fd());
    try {
        body();
    } catch (...) {
        set_report_descriptor(1);
        throw;
    }
    set_report_descriptor(1);
    return file.contents();
}

using edge_list = std::vector<std::pair<int, int>>;

// The lists as the input format builds them: edge e = (u, v) appends
// (v, 2e) to u's list and then (u, 2e + 1) to v's list.
inline straightforward::graph lists_of(long long n, const edge_list& edges) {
    straightforward::graph lists(static_cast<size_t>(n));
    int arc = 0;
    for (const auto& edge : edges) {
        lists[static_cast<size_t>(edge.first)].push_back({edge.second, arc});
        lists[static_cast<size_t>(edge.second)].push_back({edge.first, arc + 1});
        arc += 2;
    }
    return lists;
}

inline adjacency_list flat_graph(long long n, const edge_list& edges) {
    return straightforward::to_adjacency_list(lists_of(n, edges));
}

// The straightforward version's input as the reader delivers it.
inline graph_input graph_input_of(const straightforward::input& in) {
    graph_input input;
    input.graph = straightforward::to_adjacency_list(in.lists);
    input.n = in.n;
    input.m = in.m;
    input.has_reference = in.has_reference;
    return input;
}

// A copy in a plain std::vector, whatever allocator the original uses.
template <typename Container>
std::vector<typename Container::value_type> as_vector(const Container& values) {
    return std::vector<typename Container::value_type>(values.begin(), values.end());
}

// A double as the report prints it (printf "%g": six significant digits).
inline std::string six_digits(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Bit-for-bit equality, except that any two NaNs are equal.
inline bool same_double(double a, double b) {
    if (a != a && b != b) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The index of the first entry where the two vectors differ, -1 when none.
inline long long first_difference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return static_cast<long long>(std::min(a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_double(a[i], b[i])) return static_cast<long long>(i);
    return -1;
}

// A random multigraph: n vertices, m edges, with self-loops, parallel edges
// and isolated vertices when chance gives them (n must be at least 1 when
// m is positive). Some edges are concentrated on a few vertices so that
// degrees vary.
inline edge_list random_edges(std::mt19937_64& rng, long long n, long long m) {
    edge_list edges;
    if (n <= 0) return edges;
    std::uniform_int_distribution<int> any(0, static_cast<int>(n - 1));
    std::uniform_int_distribution<int> few(0, static_cast<int>(std::min<long long>(n - 1, 4)));
    std::uniform_int_distribution<int> kind(0, 19);
    for (long long e = 0; e < m; ++e) {
        const int k = kind(rng);
        int u = any(rng);
        int v = any(rng);
        if (k == 0) v = u;                     // self-loop
        if (k == 1 && !edges.empty()) {        // parallel to an earlier edge
            edges.push_back(edges[static_cast<size_t>(rng() % edges.size())]);
            continue;
        }
        if (k == 2 || k == 3) u = few(rng);    // a few busy vertices
        edges.push_back({u, v});
    }
    return edges;
}

// A random graph for the rounds of a differential test: the first 100
// rounds small (up to 30 vertices), the rest up to 2500 vertices; up to 4n
// edges.
struct random_case {
    long long n;
    long long m;
    edge_list edges;
    straightforward::graph lists;
    adjacency_list graph;
};
inline random_case random_graph_case(std::mt19937_64& rng, int round) {
    random_case c;
    c.n = 1 + static_cast<long long>(rng() % (round < 100 ? 30 : 2500));
    c.m = static_cast<long long>(rng() % static_cast<uint64_t>(4 * c.n + 1));
    c.edges = random_edges(rng, c.n, c.m);
    c.lists = lists_of(c.n, c.edges);
    c.graph = straightforward::to_adjacency_list(c.lists);
    return c;
}

}  // namespace unit
