// The test process forks and execs a fresh copy of the test binary as the
// launcher; the launcher forks and execs the program, polls wait4 (so it
// can end a hung program) and writes the outcome to a result file.
#include "measured_run.h"

#include "files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace hostile {

namespace {

// Reads errno, so it must be called right after the failing call, before another library call can
// overwrite it.
[[noreturn]] void system_failure(const std::string& what) {
    throw std::runtime_error("run_measured: " + what + ": " + std::strerror(errno));
}

// An empty TMPDIR counts as unset; otherwise the pattern built from it would point into the root
// folder.
std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// mkstemp replaces the X's in place with a unique suffix and creates the file, so `path` is
// assigned only once that has succeeded. The caller owns the returned descriptor.
int make_temporary(std::string& path) {
    std::string pattern = temporary_folder() + "/hostile_tests.XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) system_failure("mkstemp in " + temporary_folder());
    path = pattern;
    return fd;
}

// Waits for `pid`, killing it once `guard_seconds` have passed.
int wait_guarded(pid_t pid, int guard_seconds, bool& hung, rusage& usage) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guard_seconds);
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the process is still running, which lets the loop
        // check the clock. `usage` is meaningful once the process has been reaped.
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) system_failure("wait4");
        // The kill does not end the loop: the process must still be reaped to obtain its status
        // and usage. `hung` must come in as false; once set, it keeps the signal from being sent
        // again.
        if (!hung && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            hung = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Launcher arguments, after the flag: result file, output file, error
// file, input path ("" for a closed standard input), address-space limit,
// hang guard seconds, program, its arguments.
constexpr int fixed_arguments = 8;

}  // namespace

// The return value speaks for the launcher alone: 125 when it cannot do its work, 0 once the
// result is written. How the program ended goes into the result file, including the forked child's
// own codes: 126 for failed preparation, 127 for a failed exec.
int measured_launcher_main(int argc, char** argv) {
    if (argc < fixed_arguments) return 125;
    const char* result_path = argv[2];
    const char* out_path = argv[3];
    const char* err_path = argv[4];
    const char* input_path = argv[5];
    const uint64_t limit = std::strtoull(argv[6], nullptr, 10);
    const int guard_seconds = std::atoi(argv[7]);
    char** program_argv = argv + 8;

    const pid_t pid = ::fork();
    if (pid < 0) return 125;
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        // A blocked signal mask and ignored signals survive exec, so both are reset here to keep
        // the program from inheriting them.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Set in the child, so the launcher itself stays unlimited, and before exec, which
        // preserves resource limits.
        if (limit != 0) {
            rlimit rl{};
            rl.rlim_cur = static_cast<rlim_t>(limit);
            rl.rlim_max = static_cast<rlim_t>(limit);
            if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(126);
        }
        if (*input_path != '\0') {
            const int in_fd = ::open(input_path, O_RDONLY);
            if (in_fd < 0 || ::dup2(in_fd, 0) < 0) ::_exit(126);
            // If descriptor 0 was already closed, open returns 0 itself and dup2 changes nothing;
            // closing it then would take away the input.
            if (in_fd != 0) ::close(in_fd);
        } else {
            ::close(0);
        }
        // There is no O_CREAT, so both files must already exist. When standard input was closed
        // above, this open receives descriptor 0, and closing `out_fd` after the dup2 leaves
        // standard input closed again.
        const int out_fd = ::open(out_path, O_WRONLY | O_TRUNC);
        const int err_fd = ::open(err_path, O_WRONLY | O_TRUNC);
        if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
        ::close(out_fd);
        ::close(err_fd);
        ::execv(program_argv[0], program_argv);
        ::_exit(127);
    }
    bool hung = false;
    rusage usage{};
    const int status = wait_guarded(pid, guard_seconds, hung, usage);
    FILE* result = std::fopen(result_path, "w");
    if (result == nullptr) return 125;
    // run_measured parses these five fields in this order. An exit with status 3 gives "1 3 0 0"
    // and the peak; a program killed by the guard gives "0 -1 9 1" and the peak.
    std::fprintf(result, "%d %d %d %d %ld\n", WIFEXITED(status) ? 1 : 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                 WIFSIGNALED(status) ? WTERMSIG(status) : 0, hung ? 1 : 0, usage.ru_maxrss);
    std::fclose(result);
    return 0;
}

temporary_file::temporary_file() { fd_ = make_temporary(path_); }

temporary_file::~temporary_file() {
    ::close(fd_);
    ::unlink(path_.c_str());
}

void temporary_file::append(const std::string& text, uint64_t repeat) {
    if (text.empty() || repeat == 0) return;
    // Repeated text is written in blocks of about a megabyte.
    const uint64_t per_block = std::min(repeat, std::max<uint64_t>(1, (uint64_t{1} << 20) / text.size()));
    std::string block;
    for (uint64_t i = 0; i < per_block; ++i) block += text;
    uint64_t left = repeat;
    while (left > 0) {
        const uint64_t copies = std::min(per_block, left);
        const size_t bytes = static_cast<size_t>(copies * text.size());
        size_t done = 0;
        // write may accept only part of the buffer, so the loop resumes after the bytes already
        // taken.
        while (done < bytes) {
            const ssize_t wrote = ::write(fd_, block.data() + done, bytes - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) system_failure("write " + path_);
            done += static_cast<size_t>(wrote);
        }
        left -= copies;
        size_ += bytes;
    }
}

measured_result run_measured(const std::string& program, const std::vector<std::string>& arguments,
                             const measured_options& options) {
    // These objects must live until the outputs are read below, since their destructors remove the
    // files, also when an exception leaves the function.
    temporary_file result_file;
    temporary_file out_file;
    temporary_file err_file;
    std::vector<std::string> launcher_argv = {"/proc/self/exe",
                                              launcher_flag,
                                              result_file.path(),
                                              out_file.path(),
                                              err_file.path(),
                                              options.input_path,
                                              std::to_string(options.address_space_limit),
                                              std::to_string(options.hang_guard_seconds),
                                              program};
    launcher_argv.insert(launcher_argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = test_support::argv_pointers(launcher_argv);
    // Resolved before fork: the child's /proc/self/exe would be the same file.
    char self[4096];
    // readlink adds no terminating zero, so one byte of the buffer is kept back for it.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) system_failure("readlink /proc/self/exe");
    self[length] = '\0';

    const pid_t pid = ::fork();
    if (pid < 0) system_failure("fork");
    if (pid == 0) {
        ::execv(self, argv.data());
        ::_exit(127);
    }
    bool hung = false;
    rusage usage{};
    // The launcher ends its program itself after the guard; this guard is
    // only for a launcher that cannot.
    const int status = wait_guarded(pid, options.hang_guard_seconds + 60, hung, usage);
    // A program that fails or crashes does not end up here, because the launcher still returns 0
    // for it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("run_measured: the launcher failed for " + program);

    measured_result result;
    int exited = 0;
    int was_hung = 0;
    long peak = 0;
    const std::string outcome = test_support::read_file(result_file.path());
    // Fewer than five converted fields means an empty or incomplete result file. The two flags go
    // through ints because %d cannot store into a bool.
    if (std::sscanf(outcome.c_str(), "%d %d %d %d %ld", &exited, &result.exit_status, &result.signal, &was_hung,
                    &peak) != 5)
        throw std::runtime_error("run_measured: no result from the launcher for " + program);
    result.exited = exited != 0;
    result.hung = was_hung != 0;
    result.peak_rss_kib = peak;
    result.out = test_support::read_file(out_file.path());
    result.err = test_support::read_file(err_file.path());
    return result;
}

}  // namespace hostile
