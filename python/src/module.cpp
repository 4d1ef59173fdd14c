// densest._core: the Python bindings of the pipeline adapter.
//
// Python objects are turned into plain C++ values here and nowhere else:
// integer arrays are read in place through the buffer protocol (no copy,
// no Python object per value), the interpreter lock is released while a
// graph is numbered, made simple or solved, and errors become Python
// exceptions: ValueError for input or settings that cannot be used (with the
// command line's messages), MemoryError for memory that cannot be had,
// OSError for a file that cannot be opened, RuntimeError for a fault.
//
// Ctrl-C: the solver asks between its steps whether to stop; the question
// takes the interpreter lock at most 50 times a second and runs the
// interpreter's signal handlers (PyErr_CheckSignals). When one raises (a
// KeyboardInterrupt, usually), the run stops at the end of that step and
// the exception is raised with the result so far attached as
// `_densest_partial`, which the Python layer turns into `partial_result`.
// The question is also asked at the safe points inside the long steps
// (step_poll.h), so the run stops within a fraction of a second; a signal
// that comes after the last question is answered once the solve returns,
// with the finished result attached.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "edge_records.h"
#include "parallel_failure.h"
#include "pipeline_adapter.h"

namespace py = pybind11;

namespace {

// A graph as Python sees it: the handle, its facts, and the vertices that
// stand for no id of the caller's (see edge_records.h).
struct graph_object {
    graph_handle graph;
    graph_facts facts;
    std::vector<char> absent;

    explicit graph_object(graph_handle handle, std::vector<char> absent_ids = {})
        : graph(std::move(handle)), facts(facts_of(*graph)), absent(std::move(absent_ids)) {}
};

// Runs `body`, turning the pipeline's exceptions into Python's.
template <class Body>
auto translated(Body&& body) -> decltype(body()) {
    take_exception_state();
    try {
        return body();
    } catch (const py::error_already_set&) {
        throw;
    } catch (const py::builtin_exception&) {
        throw;
    } catch (const out_of_memory& error) {
        PyErr_SetString(PyExc_MemoryError, error.what());
        throw py::error_already_set();
    } catch (const weight_refused& error) {
        // The Python layer names the edge or vertex from the index.
        PyErr_SetObject(PyExc_ValueError, py::make_tuple(error.what(), error.index, error.vertex).ptr());
        throw py::error_already_set();
    } catch (const std::bad_alloc&) {
        PyErr_SetString(PyExc_MemoryError, "out of memory");
        throw py::error_already_set();
    } catch (const std::invalid_argument& error) {
        throw py::value_error(error.what());
    } catch (const std::out_of_range& error) {
        throw py::value_error(error.what());
    } catch (const std::logic_error& error) {
        throw std::runtime_error(error.what());
    } catch (const std::runtime_error& error) {
        throw py::value_error(error.what());
    }
}

// The integer type of a buffer's format ("l", "<q", "=B", ...), which must
// be in the machine's byte order.
void read_format(const py::buffer_info& info, id_columns& ids) {
    std::string format = info.format;
    if (!format.empty() && (format[0] == '@' || format[0] == '=' || format[0] == '<')) format.erase(0, 1);
    if (!format.empty() && (format[0] == '>' || format[0] == '!'))
        throw py::value_error("an edge buffer other than a NumPy array must be in the machine's byte order (buffer "
                              "format '" + info.format + "')");
    static const std::string signed_codes = "bhilqn";
    static const std::string unsigned_codes = "BHILQN";
    const bool one_code = format.size() == 1;
    if (!one_code ||
        (signed_codes.find(format[0]) == std::string::npos && unsigned_codes.find(format[0]) == std::string::npos))
        throw py::value_error("an edge array needs integer values, not the buffer format '" + info.format + "'");
    ids.is_signed = signed_codes.find(format[0]) != std::string::npos;
    ids.item_size = static_cast<int>(info.itemsize);
}

std::string shape_text(const py::buffer_info& info) {
    std::string text = "(";
    for (size_t k = 0; k < info.shape.size(); ++k) text += (k ? ", " : "") + std::to_string(info.shape[k]);
    return text + (info.shape.size() == 1 ? ",)" : ")");
}

// The numbered rows as the graph builder reads them.
class numbered_rows : public record_rows {
public:
    explicit numbered_rows(const numbering& numbered) : numbered_(numbered) {}
    int64_t rows() const override { return numbered_.ids.rows; }
    const int32_t* numbers(int64_t first, int64_t count, int32_t* out) const override {
        return vertex_numbers(numbered_, first, count, out);
    }

private:
    const numbering& numbered_;
};

// Ids as they are leave the ids below the largest that never occur as
// vertices of no edge; they are found once the graph is built, among the
// vertices without an edge, and never reported.
graph_object graph_of(numbering numbered, bool ids_as_labels, const std::vector<std::string>* weights = nullptr,
                      const std::vector<std::string>* vertex_weights = nullptr) {
    const int threads = conversion_threads();
    graph_handle graph = graph_from_rows(numbered.n, numbered_rows(numbered), std::move(numbered.labels),
                                         numbered.signed_labels, weights, vertex_weights);
    std::vector<char> absent;
    if (ids_as_labels && numbered.in_place) {
        absent = isolated_vertices(*graph);
        if (std::find(absent.begin(), absent.end(), 1) != absent.end()) clear_occurring(numbered, absent, threads);
        if (std::find(absent.begin(), absent.end(), 1) == absent.end()) absent.clear();
    }
    return graph_object(std::move(graph), std::move(absent));
}

// An (m, 2) integer buffer: ids as the caller's labels.
using weight_texts = std::optional<std::vector<std::string>>;

const std::vector<std::string>* texts(const weight_texts& given) { return given ? &*given : nullptr; }

// With `weights`, one decimal text a row (see pipeline_adapter.h).
graph_object graph_from_edge_array(const py::buffer& edges, const weight_texts& weights) {
    const py::buffer_info info = edges.request();
    if (info.ndim != 2 || info.shape[1] != 2) {
        std::string message = "an edge array needs the shape (m, 2), not " + shape_text(info);
        if (info.ndim == 2 && info.shape[0] == 2) message += "; pass its transpose (.T) for one of shape (2, m)";
        throw py::value_error(message);
    }
    id_columns ids;
    read_format(info, ids);
    const char* base = static_cast<const char*>(info.ptr);
    ids.rows = info.shape[0];
    ids.first = {base, info.strides[0]};
    ids.second = {base + info.strides[1], info.strides[0]};
    return translated([&] {
        py::gil_scoped_release unlocked;
        return graph_of(number_edges(ids, conversion_threads()), true, texts(weights));
    });
}

// Two 1-D integer buffers of vertex numbers in [0, n).
graph_object graph_from_indices(const py::buffer& first, const py::buffer& second, int64_t n, const weight_texts& weights,
                                const weight_texts& vertex_weights) {
    const py::buffer_info a = first.request();
    const py::buffer_info b = second.request();
    if (a.ndim != 1 || b.ndim != 1 || a.shape[0] != b.shape[0])
        throw py::value_error("index columns need one dimension and the same length, not " + shape_text(a) + " and " +
                              shape_text(b));
    id_columns ids;
    read_format(a, ids);
    id_columns check;
    read_format(b, check);
    if (check.is_signed != ids.is_signed || check.item_size != ids.item_size)
        throw py::value_error("index columns need the same integer type");
    ids.rows = a.shape[0];
    ids.first = {static_cast<const char*>(a.ptr), a.strides[0]};
    ids.second = {static_cast<const char*>(b.ptr), b.strides[0]};
    return translated([&] {
        py::gil_scoped_release unlocked;
        return graph_of(number_indices(ids, n, conversion_threads()), false, texts(weights), texts(vertex_weights));
    });
}

[[noreturn]] void raise_os_error(const std::string& path) {
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}

// Polled by the solver and the reader without the interpreter lock.
struct signal_watch {
    using clock_type = std::chrono::steady_clock;
    clock_type::time_point next_check{};
    std::optional<py::error_already_set> raised;

    bool operator()() {
        const auto now = clock_type::now();
        if (now < next_check) return false;
        next_check = now + std::chrono::milliseconds(20);
        py::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() == 0) return false;
        raised.emplace();  // takes the exception the handler raised
        return true;
    }
};

// Opens `path` for reading without blocking in open(), which a FIFO that
// no one writes would do through every Ctrl-C: the FIFO is opened at once
// and waited on, a twentieth of a second at a time, with the signals
// looked at in between. The descriptor then blocks again, as the reader
// expects.
int open_for_reading(const std::string& path) {
    int fd = -1;
    for (;;) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) break;
        if (errno != EINTR) raise_os_error(path);
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
        for (;;) {
            pollfd watched{fd, POLLIN, 0};
            int ready = 0;
            {
                py::gil_scoped_release unlocked;
                ready = ::poll(&watched, 1, 50);
            }
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) {
                const int error = errno;
                ::close(fd);
                errno = error;
                raise_os_error(path);
            }
            if (PyErr_CheckSignals() != 0) {
                ::close(fd);
                throw py::error_already_set();
            }
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

graph_object read_file(const std::string& path, const std::string& format, const std::string& delimiter,
                       const std::string& header, std::optional<uint64_t> memory_budget, bool weighted,
                       const std::string& weight_column, const std::string& vertex_weights) {
    const int fd = open_for_reading(path);
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } close_at_end{fd};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        raise_os_error(path);
    }
    signal_watch watch;
    const std::function<bool()> stop_requested = [&watch] { return watch(); };
    try {
        return translated([&] {
            py::gil_scoped_release unlocked;
            return graph_object(graph_from_file(fd, path, format, delimiter, header, memory_budget.value_or(0),
                                                stop_requested, file_weights{weighted, weight_column, vertex_weights}));
        });
    } catch (const read_stopped&) {
        throw *watch.raised;
    }
}

py::object id_object(uint64_t id, bool signed_ids) {
    return signed_ids ? py::int_(static_cast<int64_t>(id)) : py::int_(id);
}

// The set's edges in the caller's ids or names, made Python pairs only
// when asked for (DensestResult.edges): a dense set can have millions.
struct set_edge_pairs {
    std::vector<uint64_t> ids;  // pairs back to back
    std::vector<std::string> names;  // a named graph's, instead
    bool signed_ids = false;
};

py::list pairs_of(const set_edge_pairs& edges) {
    py::list pairs;
    for (size_t i = 0; i + 1 < edges.names.size(); i += 2)
        pairs.append(py::make_tuple(py::str(edges.names[i]), py::str(edges.names[i + 1])));
    for (size_t i = 0; i + 1 < edges.ids.size(); i += 2)
        pairs.append(py::make_tuple(id_object(edges.ids[i], edges.signed_ids),
                                    id_object(edges.ids[i + 1], edges.signed_ids)));
    return pairs;
}

// Only a set of density 0 (a graph without edges) can hold an absent id:
// any other set is denser without its isolated vertices. The set's edges
// are moved out of `outcome`.
py::dict outcome_dict(solve_outcome& outcome, const graph_object& graph) {
    const bool signed_ids = has_signed_ids(*graph.graph);
    py::list vertices;
    for (const std::string& name : outcome.names) vertices.append(py::str(name));
    for (const uint64_t id : outcome.vertices)
        if (graph.absent.empty() || !graph.absent[static_cast<size_t>(id)]) vertices.append(id_object(id, signed_ids));
    set_edge_pairs edges{std::move(outcome.edge_ids), std::move(outcome.edge_names), signed_ids};
    py::dict result;
    result["vertices"] = vertices;
    result["edges"] = py::cast(std::move(edges));
    result["fraction"] = outcome.weighted_num.empty()
                             ? py::make_tuple(outcome.num, outcome.den)
                             : py::make_tuple(py::int_(py::str(outcome.weighted_num)),
                                              py::int_(py::str(outcome.weighted_den)));
    result["density"] = outcome.density;
    result["upper_bound"] = outcome.upper_bound;
    result["optimal"] = outcome.optimal;
    result["gap"] = outcome.gap;
    result["iterations"] = outcome.iterations;
    result["rounds"] = outcome.rounds;
    result["seconds"] = outcome.seconds;
    result["threads"] = outcome.threads;
    result["stopped_by"] = outcome.stopped_by;
    result["fallback"] = outcome.fallback;
    return result;
}

py::dict solve_graph(const graph_object& graph, bool exact, std::optional<double> gap,
                     std::optional<std::string> solver, std::optional<int> threads, std::optional<double> time_limit,
                     std::optional<uint64_t> memory_budget) {
    signal_watch watch;
    solve_request settings;
    settings.exact = exact;
    settings.gap = gap;
    settings.solver = solver.value_or("");
    settings.threads = threads;
    settings.time_limit = time_limit;
    settings.memory_budget = memory_budget;
    settings.stop_requested = [&watch] { return watch(); };
    solve_outcome outcome = translated([&] {
        py::gil_scoped_release unlocked;
        return solve(*graph.graph, settings);
    });
    // A signal after the last check is answered too, with the finished
    // result (proved optimal when it was).
    if (!watch.raised && PyErr_CheckSignals() != 0) watch.raised.emplace();
    py::dict result = outcome_dict(outcome, graph);
    if (watch.raised) {
        watch.raised->value().attr("_densest_partial") = result;
        throw *watch.raised;
    }
    return result;
}

// Levels or top sets as a dict: "regions" (each with its fraction, its
// weight or None, edges, vertices, and its bound when not proved or None), "complete", "stopped_by", "seconds", "threads". Absent ids
// (numbers the caller never gave) are left out, and a region of nothing
// else with them.
py::dict regions_dict(const region_outcome& outcome, const graph_object& graph) {
    const bool signed_ids = has_signed_ids(*graph.graph);
    py::list regions;
    for (const region_outcome::region& region : outcome.regions) {
        py::list vertices;
        for (const std::string& name : region.names) vertices.append(py::str(name));
        for (const uint64_t id : region.vertices)
            if (graph.absent.empty() || !graph.absent[static_cast<size_t>(id)]) vertices.append(id_object(id, signed_ids));
        if (vertices.empty()) continue;
        py::dict entry;
        const auto big = [](const std::string& digits) { return py::int_(py::str(digits)); };
        const bool weighed = !region.weighted_num.empty();
        entry["fraction"] = weighed ? py::make_tuple(big(region.weighted_num), big(region.weighted_den))
                                    : py::make_tuple(region.num, region.den);
        entry["weight"] = weighed ? py::object(py::make_tuple(big(region.weight_num), big(region.weight_den)))
                                  : py::object(py::none());
        entry["edges"] = region.edges;
        entry["vertices"] = vertices;
        entry["upper"] = region.proved ? py::object(py::none()) : py::object(py::float_(region.upper));
        regions.append(entry);
    }
    py::dict result;
    result["regions"] = regions;
    result["complete"] = outcome.complete;
    result["stopped_by"] = outcome.stopped_by;
    result["seconds"] = outcome.seconds;
    result["threads"] = outcome.threads;
    return result;
}

// decompose() or top_densest() of the adapter, with Ctrl-C answered as in
// solve_graph.
template <typename Run>
py::dict regions_run(const graph_object& graph, int64_t most, std::optional<int> threads,
                     std::optional<double> time_limit, std::optional<uint64_t> memory_budget, Run&& run) {
    signal_watch watch;
    solve_request settings;
    settings.threads = threads;
    settings.time_limit = time_limit;
    settings.memory_budget = memory_budget;
    settings.stop_requested = [&watch] { return watch(); };
    const region_outcome outcome = translated([&] {
        py::gil_scoped_release unlocked;
        return run(*graph.graph, settings, most);
    });
    if (!watch.raised && PyErr_CheckSignals() != 0) watch.raised.emplace();
    py::dict result = regions_dict(outcome, graph);
    if (watch.raised) {
        watch.raised->value().attr("_densest_partial") = result;
        throw *watch.raised;
    }
    return result;
}

py::dict decompose_graph_regions(const graph_object& graph, int64_t levels, std::optional<int> threads,
                                 std::optional<double> time_limit, std::optional<uint64_t> memory_budget) {
    return regions_run(graph, levels, threads, time_limit, memory_budget,
                       [](const pipeline_graph& g, const solve_request& r, int64_t most) { return decompose(g, r, most); });
}

py::dict top_densest_regions(const graph_object& graph, int64_t k, std::optional<int> threads,
                             std::optional<double> time_limit, std::optional<uint64_t> memory_budget) {
    return regions_run(graph, k, threads, time_limit, memory_budget, [](const pipeline_graph& g, const solve_request& r, int64_t most) {
        return top_densest(g, r, most);
    });
}

py::object edges_array(const graph_object& graph) {
    if (graph.facts.named) {
        const std::vector<std::string> names = translated([&] {
            py::gil_scoped_release unlocked;
            return edge_names(*graph.graph);
        });
        py::list pairs;
        for (size_t k = 0; k + 1 < names.size(); k += 2) pairs.append(py::make_tuple(names[k], names[k + 1]));
        return std::move(pairs);
    }
    std::vector<uint64_t> ids = translated([&] {
        py::gil_scoped_release unlocked;
        return edge_ids(*graph.graph);
    });
    const auto rows = static_cast<py::ssize_t>(ids.size() / 2);
    auto* owned = new std::vector<uint64_t>(std::move(ids));
    py::capsule release(owned, [](void* block) { delete static_cast<std::vector<uint64_t>*>(block); });
    // int64 and uint64 have the same bits: the array shows them as the caller gave them.
    if (has_signed_ids(*graph.graph))
        return py::array_t<int64_t>({rows, py::ssize_t{2}}, reinterpret_cast<const int64_t*>(owned->data()), release);
    return py::array_t<uint64_t>({rows, py::ssize_t{2}}, owned->data(), release);
}

py::object optional_text(const std::string& text) { return text.empty() ? py::none() : py::object(py::str(text)); }

std::string graph_repr(const graph_object& graph) {
    return "densest.Graph(n=" + std::to_string(graph.facts.n) + ", m=" + std::to_string(graph.facts.m) + ", format='" +
           graph.facts.format + "')";
}

}  // namespace

PYBIND11_MODULE(_core, module) {
    module.doc() = "The C++ core of densest: graphs from arrays and files, and the solver.";
    module.attr("__version__") = pipeline_version();

    py::class_<set_edge_pairs>(module, "SetEdges", "A found set's edges, not yet made Python pairs.")
        .def("pairs", &pairs_of, "the edges as a list of pairs (u, v) of the caller's ids or names")
        .def("__len__", [](const set_edge_pairs& edges) { return (edges.ids.size() + edges.names.size()) / 2; });

    py::class_<graph_object>(module, "Graph",
                             "A simple graph read by densest.read(), ready for densest_subgraph(). "
                             "Self-loops and repeated pairs of the input are dropped and counted.")
        .def_property_readonly(
            "n", [](const graph_object& g) { return g.facts.n; }, "vertex count")
        .def_property_readonly(
            "m", [](const graph_object& g) { return g.facts.m; }, "edge count of the simple graph")
        .def_property_readonly(
            "format", [](const graph_object& g) { return g.facts.format; },
            "the format read: 'native', 'edge list', 'Matrix Market', 'bin32', 'bin32w' (or 'edges' for arrays)")
        .def_property_readonly(
            "gzip", [](const graph_object& g) { return g.facts.gzip; }, "the file was gzip-compressed")
        .def_property_readonly(
            "records", [](const graph_object& g) { return g.facts.records; }, "edge records read")
        .def_property_readonly("self_loops_dropped", [](const graph_object& g) { return g.facts.self_loops; })
        .def_property_readonly("repeated_pairs_dropped", [](const graph_object& g) { return g.facts.repeated_pairs; })
        .def_property_readonly("comment_lines", [](const graph_object& g) { return g.facts.comment_lines; })
        .def_property_readonly("count_header_skipped",
                               [](const graph_object& g) { return g.facts.count_header_skipped; })
        .def_property_readonly(
            "named", [](const graph_object& g) { return g.facts.named; },
            "the vertices have names (a labelled edge list), not integer ids")
        .def_property_readonly(
            "delimiter", [](const graph_object& g) { return optional_text(g.facts.delimiter); },
            "an edge list's delimiter: 'blank', ',', 'tab' or ';' (None for other inputs)")
        .def_property_readonly(
            "first_line", [](const graph_object& g) { return optional_text(g.facts.first_line); },
            "what an edge list's first record line was read as: 'column names', 'counts' or 'edge' (None for "
            "other inputs)")
        .def_property_readonly(
            "column_names",
            [](const graph_object& g) -> py::object {
                if (g.facts.first_line != "column names") return py::none();
                return py::cast(g.facts.column_names);
            },
            "the column names of an edge list's first line, when it held them (else None)")
        .def("edges", &edges_array,
             "The edges of the simple graph, each once, in ascending order of their vertices: a NumPy array of "
             "shape (m, 2) of the vertex ids, or for named vertices a list of pairs of names.")
        .def_property_readonly(
            "weighted", [](const graph_object& g) { return g.facts.weighted; },
            "the graph carries edge or vertex weights")
        .def(
            "_weights",
            [](const graph_object& g) {
                const weights_view view = weights_of(*g.graph);
                return py::make_tuple(view.scale, view.edges, view.vertices);
            },
            "(scale, units of each edge of edges(), [(vertex, units)] of the vertices that weigh more than 0): the "
            "weights as read, exactly")
        .def("__repr__", &graph_repr);

    module.def("graph_from_edge_array", &graph_from_edge_array, py::arg("edges"), py::arg("weights") = py::none());
    module.def("graph_from_indices", &graph_from_indices, py::arg("first"), py::arg("second"), py::arg("n"),
               py::arg("weights") = py::none(), py::arg("vertex_weights") = py::none());
    module.def("read", &read_file, py::arg("path"), py::arg("format"), py::arg("delimiter"), py::arg("header"),
               py::arg("memory_budget"), py::arg("weighted") = false, py::arg("weight_column") = "",
               py::arg("vertex_weights") = "");
    module.def("decompose", &decompose_graph_regions, py::arg("graph"), py::kw_only(), py::arg("levels"),
               py::arg("threads"), py::arg("time_limit"), py::arg("memory_budget"));
    module.def("top_densest", &top_densest_regions, py::arg("graph"), py::kw_only(), py::arg("k"), py::arg("threads"),
               py::arg("time_limit"), py::arg("memory_budget"));
    module.def("solve", &solve_graph, py::arg("graph"), py::kw_only(), py::arg("exact"), py::arg("gap"),
               py::arg("solver"), py::arg("threads"), py::arg("time_limit"), py::arg("memory_budget"));
}
