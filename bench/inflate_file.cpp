// Times gzip_stream alone on a file with each inflater built in (ISA-L,
// zlib), one core, output discarded: the inflation speed behind densest's
// gzip reading, for bench/README.md.
//
//   inflate_file FILE [REPEATS]
// prints one line per run: the inflater, seconds, text MB and MB/s, the
// inflaters alternating.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "gzip_stream.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: inflate_file FILE [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    constexpr size_t block = size_t{4} << 20;
    std::unique_ptr<char[]> out(new char[block]);
    try {
        for (int r = 0; r < repeats; ++r) {
            for (const inflater_kind kind : built_inflaters()) {
                const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    std::perror(argv[1]);
                    return 1;
                }
                const auto start = std::chrono::steady_clock::now();
                gzip_stream stream(
                    [fd](char* in, size_t capacity) {
                        const ssize_t got = ::read(fd, in, capacity);
                        return got > 0 ? static_cast<size_t>(got) : size_t{0};
                    },
                    kind);
                size_t total = 0;
                while (const size_t got = stream.read(out.get(), block)) total += got;
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                ::close(fd);
                std::printf("%-6s seconds %.3f text_MB %.0f MB/s %.0f\n", inflater_name(kind), seconds, total / 1e6,
                            total / 1e6 / seconds);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "inflate_file: %s\n", error.what());
        return 1;
    }
    return 0;
}
