// The stop flag set by the first SIGINT or SIGTERM.
#include "stop_request.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t received_signal = 0;
volatile sig_atomic_t acknowledged = 0;

constexpr char acknowledgement[] = "\ndensest: stopping after this step... (once more to end at once)\n";

extern "C" void remember_signal(int number) {
    received_signal = number;
    if (acknowledged == 0) return;
    // write() is safe in a handler; what it returns changes nothing here.
    const ssize_t written = ::write(STDERR_FILENO, acknowledgement, sizeof acknowledgement - 1);
    (void)written;
}

}  // namespace

void install_stop_handlers(bool acknowledge) {
    acknowledged = acknowledge ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = remember_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second signal gets the default action and ends the
    // program; SA_RESTART: a write in progress is not cut short by the first.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() { return received_signal; }
