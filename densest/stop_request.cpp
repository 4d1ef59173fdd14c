// The stop flag set by the first SIGINT or SIGTERM.
#include "stop_request.h"

#include <signal.h>

namespace {

volatile sig_atomic_t received_signal = 0;

extern "C" void remember_signal(int number) { received_signal = number; }

}  // namespace

void install_stop_handlers() {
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
