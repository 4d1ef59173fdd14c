// posix_spawn with three pipes, served by one poll loop: the input is fed in
// pieces while both outputs are drained, so neither side can block the
// other however large the input or the output is.
#include "run_process.h"

#include "files.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

// Reports the current errno, so call it before anything else can change that value.
[[noreturn]] void system_failure(const char* what) {
    throw std::runtime_error(std::string("run_process: ") + what + ": " + std::strerror(errno));
}

// -1 stands for no open descriptor, which the poll loop uses to tell which pipes are still in
// service.
struct pipe_pair {
    int read_end = -1;
    int write_end = -1;
};

pipe_pair make_pipe() {
    int fds[2];
    // Close-on-exec keeps the child from inheriting the spare pipe ends. If it held the write end
    // of its own input, it would never see the end of that input. The copies made by adddup2 do
    // not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) system_failure("pipe2");
    return {fds[0], fds[1]};
}

// Resetting the caller's variable makes a second close do nothing and takes the pipe out of the
// poll loop.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Without a '=' the whole text is the name.
std::string variable_name(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// The test's environment with the extra settings replacing or adding names.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string setting(*entry);
        bool replaced = false;
        for (const std::string& e : extra) replaced = replaced || variable_name(e) == variable_name(setting);
        if (!replaced) result.push_back(setting);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// Counts line ends, so an unfinished last line does not count yet.
size_t count_lines(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

// The child's ends of the pipes are closed here right after the spawn, then the loop runs until
// all remaining ends are closed, and only then is the child waited for.
process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options) {
    // A child that stops reading its input must not kill the test with
    // SIGPIPE; the write then fails with EPIPE, which the loop expects.
    static const bool sigpipe_ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)sigpipe_ignored;

    const bool input_from_file = !options.input_path.empty();
    // With a file as input both ends stay -1, and the loop never polls for writing.
    pipe_pair in;
    if (!input_from_file) in = make_pipe();
    pipe_pair out = make_pipe();
    pipe_pair err = make_pipe();

    const auto closed = [&](int fd) {
        return std::find(options.closed_descriptors.begin(), options.closed_descriptors.end(), fd) !=
               options.closed_descriptors.end();
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // For each descriptor a request to close it comes before a file path, and the pipe is the
    // default.
    if (closed(0))
        posix_spawn_file_actions_addclose(&actions, 0);
    else if (input_from_file)
        posix_spawn_file_actions_addopen(&actions, 0, options.input_path.c_str(), O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, in.read_end, 0);
    if (closed(1))
        posix_spawn_file_actions_addclose(&actions, 1);
    else if (!options.output_path.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    else
        posix_spawn_file_actions_adddup2(&actions, out.write_end, 1);
    if (closed(2))
        posix_spawn_file_actions_addclose(&actions, 2);
    else
        posix_spawn_file_actions_adddup2(&actions, err.write_end, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    // An ignored signal stays ignored across exec, so the child would inherit the SIG_IGN set
    // above. SIGPIPE is put back to its default for it, and its signal mask is emptied.
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    // Without these flags the two signal sets above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_strings = child_environment(options.environment);
    // The pointers refer into argv_strings and env_strings, so neither may change before
    // posix_spawn returns.
    std::vector<char*> argv = argv_pointers(argv_strings);
    std::vector<char*> envp = argv_pointers(env_strings);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // If the parent kept the write ends open, reading the outputs would never reach the end of
    // file, even after the child is gone.
    close_fd(in.read_end);
    close_fd(out.write_end);
    close_fd(err.write_end);
    if (spawned != 0) {
        close_fd(in.write_end);
        close_fd(out.read_end);
        close_fd(err.read_end);
        // posix_spawn returns its error instead of setting errno. It is stored after the closes,
        // which could overwrite errno, for system_failure to report.
        errno = spawned;
        system_failure(("posix_spawn " + program).c_str());
    }

    // Standard output goes to a file, so nothing will arrive on this pipe.
    if (!options.output_path.empty()) close_fd(out.read_end);
    // A writable pipe may have room for only part of the input. A blocking write would then stall
    // while the child waits for its output to be drained.
    if (in.write_end >= 0) {
        ::fcntl(in.write_end, F_SETFL, ::fcntl(in.write_end, F_GETFL) | O_NONBLOCK);
        // Closing at once gives the child an immediate end of input.
        if (options.input.empty()) close_fd(in.write_end);
    }

    process_result result;
    size_t written = 0;
    size_t signals_sent = 0;
    // One deadline covers the whole run, not each wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.hang_guard_seconds);
    char buffer[65536];
    while (in.write_end >= 0 || out.read_end >= 0 || err.read_end >= 0) {
        pollfd fds[3];
        int count = 0;
        if (in.write_end >= 0) fds[count++] = {in.write_end, POLLOUT, 0};
        if (out.read_end >= 0) fds[count++] = {out.read_end, POLLIN, 0};
        if (err.read_end >= 0) fds[count++] = {err.read_end, POLLIN, 0};
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        // Past the deadline the child is killed once. The loop then goes on draining the outputs
        // to their end, so what was written before the kill is kept.
        if (left.count() <= 0 && !result.hung) {
            ::kill(pid, SIGKILL);
            result.hung = true;
            close_fd(in.write_end);
            continue;
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(count), result.hung ? 1000 : static_cast<int>(left.count()));
        if (ready < 0) {
            // The time left is worked out anew on the next round, so interruptions do not extend
            // the deadline.
            if (errno == EINTR) continue;
            system_failure("poll");
        }
        for (int i = 0; i < count; ++i) {
            // Any event counts, not only the one asked for: a hang-up leads to a read that returns
            // 0, and an error on the input pipe to a write that fails. After a timeout no entry
            // has events.
            if (fds[i].revents == 0) continue;
            const int fd = fds[i].fd;
            if (fd == in.write_end) {
                const ssize_t done = ::write(fd, options.input.data() + written, options.input.size() - written);
                if (done > 0) written += static_cast<size_t>(done);
                // EPIPE: the program has stopped reading, which is its right.
                if ((done < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
                    close_fd(in.write_end);
                continue;
            }
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // 0 is the end of the output; other errors end the reading in the same way.
            if (got <= 0) {
                if (fd == out.read_end) close_fd(out.read_end);
                if (fd == err.read_end) close_fd(err.read_end);
                continue;
            }
            if (fd == out.read_end) {
                result.out.append(buffer, static_cast<size_t>(got));
                // A negative limit turns this off. Text that came in the same read after the limit
                // is kept, and later writes by the child meet a closed pipe.
                if (options.close_stdout_after_lines >= 0 &&
                    count_lines(result.out) >= static_cast<size_t>(options.close_stdout_after_lines))
                    close_fd(out.read_end);
            } else {
                result.err.append(buffer, static_cast<size_t>(got));
                const size_t lines = count_lines(result.err);
                // Signals go out strictly in list order, and one read can release several: with
                // limits 1 and 3, a read that brings 4 lines sends both. Even a limit of 0 waits
                // for the first text on standard error.
                while (signals_sent < options.signals.size() &&
                       lines >= static_cast<size_t>(options.signals[signals_sent].stderr_lines)) {
                    const auto& next = options.signals[signals_sent++];
                    // The pipes are not served during this pause.
                    if (next.pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(next.pause_ms));
                    ::kill(pid, next.signal);
                }
                if (options.close_stderr_after_lines >= 0 &&
                    lines >= static_cast<size_t>(options.close_stderr_after_lines))
                    close_fd(err.read_end);
            }
        }
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) system_failure("waitpid");
    // Exactly one of exit status and signal is filled in; a run killed by the guard normally shows
    // SIGKILL.
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string describe(const process_result& result) {
    std::string text;
    // Tested first because a run killed by the guard also carries a signal.
    if (result.hung)
        text = "killed by the hang guard";
    else if (result.exited)
        text = "exit status " + std::to_string(result.exit_status);
    else
        text = "ended by signal " + std::to_string(result.signal) + " (" + ::strsignal(result.signal) + ")";
    text += "; standard error: \"" + result.err + "\"";
    return text;
}

// Only a number directly after one of the two prefixes at the start of a line is replaced:
// "Time=12 miliseconds" becomes "Time=T miliseconds".
std::string mask_times(const std::string& text) {
    static const std::string reading = "Time for reading input is ";
    static const std::string time = "Time=";
    std::string masked;
    masked.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The line keeps its newline, so a last line without one is copied without one.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(pos, end - pos);
        size_t number = std::string::npos;
        if (line.compare(0, reading.size(), reading) == 0)
            number = reading.size();
        else if (line.compare(0, time.size(), time) == 0)
            number = time.size();
        size_t digits_end = number;
        if (number != std::string::npos) {
            // A minus sign is masked along with the digits, but a minus alone leaves the line as
            // it is.
            if (digits_end < line.size() && line[digits_end] == '-') ++digits_end;
            const size_t first_digit = digits_end;
            while (digits_end < line.size() && line[digits_end] >= '0' && line[digits_end] <= '9') ++digits_end;
            if (digits_end == first_digit) number = std::string::npos;  // no figure to mask
        }
        if (number == std::string::npos)
            masked += line;
        else
            masked += line.substr(0, number) + "T" + line.substr(digits_end);
        pos = end;
    }
    return masked;
}

}  // namespace test_support
