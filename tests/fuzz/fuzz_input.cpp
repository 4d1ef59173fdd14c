// libFuzzer target: arbitrary bytes through the input reader, then a few
// iterations of every solver on the graphs it accepts.
//
// Each input is read twice: from a memfd (one read returns everything) and
// from a SOCK_SEQPACKET socket fed in small packets (every read returns one
// packet), so tokens, line breaks and reference lines fall across the
// reader's block boundaries. Both readings must end the same way. The result
// is also compared with a model reader built on formatted stream extraction
// (>>, std::getline, std::stod) and the project's limits: the same inputs
// must be accepted, with the same lists and reference loads, and a rejected
// input must fail with the same kind of error on the same input line.
// Any disagreement or broken invariant traps.
#include <fcntl.h>
#include <omp.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fista_steps.h"
#include "fuzz_checks.h"
#include "frankwolfe_steps.h"
#include "graph.h"
#include "parallel_core.h"
#include "reader.h"
#include "report.h"
#include "serial_core.h"

namespace {

using fuzz_checks::check;
using fuzz_checks::check_lists;
using fuzz_checks::check_message_text;
using fuzz_checks::header_too_large;
using fuzz_checks::is_space;

// Larger graphs are read and checked but not solved.
constexpr int64_t max_solved_count = 2000;

int null_fd = -1;
int memfd = -1;

enum class outcome_kind { accepted, rejected, stod_invalid, stod_out_of_range, out_of_memory };

struct outcome {
    outcome_kind kind = outcome_kind::accepted;
    std::string message;
    graph_input input;
    std::vector<double> reference;
};

outcome read_from(int fd) {
    outcome result;
    try {
        result.input = read_graph_input(fd, result.reference);
    } catch (const std::invalid_argument& error) {
        result.kind = outcome_kind::stod_invalid;
        result.message = error.what();
    } catch (const std::out_of_range& error) {
        result.kind = outcome_kind::stod_out_of_range;
        result.message = error.what();
    } catch (const std::bad_alloc&) {
        result.kind = outcome_kind::out_of_memory;
    } catch (const std::runtime_error& error) {
        result.kind = outcome_kind::rejected;
        result.message = error.what();
    }
    return result;
}

outcome read_whole(const uint8_t* data, size_t size) {
    check(::ftruncate(memfd, 0) == 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::pwrite(memfd, data + done, size - done, static_cast<off_t>(done));
        check(wrote > 0);
        done += static_cast<size_t>(wrote);
    }
    check(::lseek(memfd, 0, SEEK_SET) == 0);
    return read_from(memfd);
}

outcome read_in_packets(const uint8_t* data, size_t size, size_t packet) {
    int fds[2];
    check(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0);
    // The writer blocks once the socket buffer is full, so it runs beside
    // the reader; a reader that stops early closes its end, and the writer
    // then fails with EPIPE and gives up.
    std::thread writer([&] {
        for (size_t at = 0; at < size; at += packet) {
            const size_t length = size - at < packet ? size - at : packet;
            if (::send(fds[1], data + at, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) break;
        }
        ::close(fds[1]);
    });
    outcome result = read_from(fds[0]);
    ::close(fds[0]);
    writer.join();
    return result;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool same_outcome(const outcome& a, const outcome& b) {
    if (a.kind != b.kind || a.message != b.message) return false;
    if (a.kind != outcome_kind::accepted) return true;
    return a.input.n == b.input.n && a.input.m == b.input.m && a.input.has_reference == b.input.has_reference &&
           a.input.graph.offsets == b.input.graph.offsets && a.input.graph.entries == b.input.graph.entries &&
           same_bits(a.reference, b.reference);
}

// ---------------------------------------------------------------------------
// The model reader.

struct model_outcome {
    outcome_kind kind = outcome_kind::accepted;
    int64_t line = 0;  // the input line a rejection names
    bool ended = false;  // a token was due where the input ends
    std::vector<std::vector<list_entry>> lists;
    std::vector<double> reference;
    bool has_reference = false;
};

struct model_reader {
    const std::string& bytes;
    std::istringstream in;
    std::vector<int64_t> line_at;  // line_at[p]: the line of byte p

    explicit model_reader(const std::string& text) : bytes(text), in(text) {
        line_at.resize(text.size() + 1);
        int64_t line = 1;
        for (size_t p = 0; p <= text.size(); ++p) {
            line_at[p] = line;
            if (p < text.size() && text[p] == '\n') ++line;
        }
    }

    // Where the stream stands (tellg would fail once end of input is seen).
    size_t position() {
        if (in.eof()) return bytes.size();
        return static_cast<size_t>(static_cast<std::streamoff>(in.tellg()));
    }

    // Where white space skipping stops before the next token.
    size_t next_token_start() {
        size_t p = position();
        while (p < bytes.size() && is_space(static_cast<uint8_t>(bytes[p]))) ++p;
        return p;
    }

    // Reads an integer into `value` and checks 0 <= value <= hi.
    template <class T>
    bool integer(T& value, int64_t hi, model_outcome& result) {
        const size_t start = next_token_start();
        result.line = line_at[start];
        result.ended = start == bytes.size();
        if (!(in >> value) || value < 0 || static_cast<int64_t>(value) > hi) {
            result.kind = outcome_kind::rejected;
            return false;
        }
        return true;
    }

    model_outcome run() {
        model_outcome result;
        long long n = 0;
        long long m = 0;
        if (!integer(n, max_vertex_count, result) || !integer(m, max_edge_count, result)) return result;
        result.lists.resize(static_cast<size_t>(n));
        for (long long e = 0; e < m; ++e) {
            int u = 0;
            int v = 0;
            if (!integer(u, n - 1, result) || !integer(v, n - 1, result)) return result;
            result.lists[static_cast<size_t>(u)].push_back({v, static_cast<int32_t>(2 * e)});
            result.lists[static_cast<size_t>(v)].push_back({u, static_cast<int32_t>(2 * e + 1)});
        }
        std::string line;
        std::getline(in, line);
        result.reference.assign(static_cast<size_t>(n), 0.0);
        for (size_t j = 0;; ++j) {
            result.line = line_at[position()];
            if (!std::getline(in, line)) break;
            result.ended = false;
            if (j == static_cast<size_t>(n)) {
                result.kind = outcome_kind::rejected;
                return result;
            }
            try {
                result.reference[j] = std::stod(line);
            } catch (const std::invalid_argument&) {
                result.kind = outcome_kind::stod_invalid;
                return result;
            } catch (const std::out_of_range&) {
                result.kind = outcome_kind::stod_out_of_range;
                return result;
            }
            result.has_reference = true;
        }
        result.line = 0;
        return result;
    }
};

// The line number in "input line L: ..." (after "stod: " for a reference
// line); 0 when the message names no line.
int64_t named_line(const std::string& message) {
    const std::string prefix = "input line ";
    size_t at = message.rfind("stod: ", 0) == 0 ? 6 : 0;
    if (message.compare(at, prefix.size(), prefix) != 0) return 0;
    at += prefix.size();
    int64_t line = 0;
    size_t digits = 0;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9') {
        line = line * 10 + (message[at] - '0');
        ++at;
        ++digits;
    }
    check(digits > 0 && digits < 19 && at + 1 < message.size() && message[at] == ':' && message[at + 1] == ' ');
    return line;
}

void check_against_model(const outcome& got, const std::string& bytes) {
    model_reader model(bytes);
    const model_outcome expected = model.run();
    check(got.kind == expected.kind || got.kind == outcome_kind::out_of_memory);
    switch (got.kind) {
        case outcome_kind::accepted: {
            check(got.input.has_reference == expected.has_reference);
            check(same_bits(got.reference, expected.reference));
            const adjacency_list& graph = got.input.graph;
            check(static_cast<int64_t>(expected.lists.size()) == got.input.n);
            for (int64_t u = 0; u < got.input.n; ++u) {
                const list_view list = list_of(graph, u);
                const std::vector<list_entry>& want = expected.lists[static_cast<size_t>(u)];
                check(list.size() == static_cast<int64_t>(want.size()));
                check(std::equal(want.begin(), want.end(), list.begin()));
            }
            break;
        }
        case outcome_kind::rejected:
            check_message_text(got.message);
            if (expected.line == 0) {
                check(got.message.rfind("out of memory: ", 0) == 0);
            } else {
                check(named_line(got.message) == expected.line);
                // A token due at the end of input is reported as such,
                // never as a byte that is not there.
                if (expected.ended) check(got.message.find("input ended") != std::string::npos);
                if (got.message.find("found byte 0x00") != std::string::npos)
                    check(bytes.find('\0') != std::string::npos);
            }
            break;
        case outcome_kind::stod_invalid:
        case outcome_kind::stod_out_of_range:
            check_message_text(got.message);
            check(got.message.rfind("stod: ", 0) == 0);
            check(named_line(got.message) == expected.line);
            break;
        case outcome_kind::out_of_memory:
            break;
    }
}

// ---------------------------------------------------------------------------
// Invariants of every accepted graph (see check_lists), and one reference
// load a vertex.
void check_graph(const graph_input& input, const std::vector<double>& reference) {
    std::vector<int32_t> owner;
    std::vector<int32_t> neighbour;
    check_lists(input.graph, input.n, input.m, owner, neighbour);
    check(reference.size() == static_cast<size_t>(input.n));
}

void run_solvers(const graph_input& input, int density_period) {
    const run_options options{3, density_period};
    fista_run(input, options, {serial_initial_loads, serial_iteration_core});
    fista_run(input, options, {parallel_initial_loads, parallel_iteration_core});
    frankwolfe_run(input, options);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Idle OpenMP threads sleep instead of spinning, so parallel fuzzing
    // jobs do not take a second core each (read when the runtime starts).
    ::setenv("OMP_WAIT_POLICY", "passive", 0);
    omp_set_num_threads(2);
    null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    memfd = ::memfd_create("fuzz_input", MFD_CLOEXEC);
    check(null_fd >= 0 && memfd >= 0);
    set_report_descriptor(null_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (header_too_large(data, size)) return -1;

    outcome whole = read_whole(data, size);
    const outcome packets = read_in_packets(data, size, 1 + size % 16);
    check(same_outcome(whole, packets));
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check_against_model(whole, bytes);
    if (whole.kind != outcome_kind::accepted) return 0;

    check_graph(whole.input, whole.reference);
    if (whole.input.n > max_solved_count || whole.input.m > max_solved_count) return 0;
    b_star = whole.reference;
    const int density_period = size > 0 && (data[size - 1] & 1) ? 2 : 1;
    run_solvers(whole.input, density_period);
    return 0;
}
