// Stopping a run early without losing it: the first SIGINT or SIGTERM
// only sets a flag, which the run checks after every step, so it can end
// with the best set found so far; the handler is reset by that first
// signal, so a second one ends the program at once.
#pragma once

// Installs the handlers for SIGINT and SIGTERM.
void install_stop_handlers();

// The signal that asked the run to stop, or 0.
int stop_signal();
