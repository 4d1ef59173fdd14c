// Times densest's reader alone: load_graph on a file, as densest calls it,
// and one line with the seconds, the graph and the input's size, for
// bench/read_bench.sh. With `weighted` after the format, the weights are
// read too (--weighted).
//
//   read_graph FILE THREADS [FORMAT [weighted]]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "input_formats.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: read_graph FILE THREADS [FORMAT [weighted]]\n");
        return 2;
    }
    read_options options;
    options.threads = std::atoi(argv[2]);
    if (argc > 3 && !parse_format_name(argv[3], options.format)) {
        std::fprintf(stderr, "read_graph: unknown format %s\n", argv[3]);
        return 2;
    }
    options.weighted = argc > 4 && std::string(argv[4]) == "weighted";
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const loaded_graph graph = load_graph(fd, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("seconds %.4f bytes %lld n %lld m %lld records %lld\n", seconds,
                    static_cast<long long>(info.st_size), static_cast<long long>(graph.n),
                    static_cast<long long>(graph.m), static_cast<long long>(graph.counts.records));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "read_graph: %s\n", error.what());
        return 1;
    }
    return 0;
}
