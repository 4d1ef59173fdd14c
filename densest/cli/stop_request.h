// Stopping a run early without losing it: the first SIGINT or SIGTERM
// only sets a flag, which the run checks after every step and at the safe
// points inside its long steps (step_poll.h), so it ends within a fraction
// of a second with the best set found so far; the handler is reset by that
// first signal, so a second one ends the program at once.
#pragma once

// Installs the handlers for SIGINT and SIGTERM. With `acknowledge` (a
// person at a terminal), the first signal also says on standard error that
// the run is stopping.
void install_stop_handlers(bool acknowledge);

// The signal that asked the run to stop, or 0.
int stop_signal();
