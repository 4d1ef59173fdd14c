// The calling thread's poll of step_poll.h.
#include "step_poll.h"

#include <utility>

namespace {
thread_local const std::function<void()>* installed = nullptr;
}  // namespace

step_poll_scope::step_poll_scope(std::function<void()> poll) : poll_(std::move(poll)), previous_(installed) {
    // An empty poll installs nullptr, so it also silences any outer poll until this scope ends.
    installed = poll_ ? &poll_ : nullptr;
}

// Scopes must end innermost first, on their own thread, or installed points to a destroyed poll_.
step_poll_scope::~step_poll_scope() { installed = previous_; }

const std::function<void()>* installed_step_poll() { return installed; }

void step_poll_point() {
    if (installed != nullptr) (*installed)();
}
