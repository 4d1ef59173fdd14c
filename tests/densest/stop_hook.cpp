// The stop hooks of a test build of densest: DENSEST_STOP_HOOK="S1,S2@WHEN"
// raises the signals S1, S2, ... (numbers) at once, in order, at the
// WHEN-th time the run asks whether to stop (1, 2, ...), or with WHEN
// "solved" once the run is solved. A signal raised from inside the run
// arrives at a known point of it, which a signal sent from outside cannot.
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct hook {
    std::vector<int> signals;
    long long at_ask = 0;  // 0: at "solved"
    bool present = false;
};

hook read_hook() {
    hook h;
    const char* text = std::getenv("DENSEST_STOP_HOOK");
    if (text == nullptr) return h;
    const std::string value = text;
    const size_t at = value.find('@');
    if (at == std::string::npos) return h;
    size_t start = 0;
    while (start < at) {
        size_t end = value.find(',', start);
        if (end == std::string::npos || end > at) end = at;
        h.signals.push_back(std::stoi(value.substr(start, end - start)));
        start = end + 1;
    }
    const std::string when = value.substr(at + 1);
    h.at_ask = when == "solved" ? 0 : std::stoll(when);
    h.present = true;
    return h;
}

const hook& the_hook() {
    static const hook h = read_hook();
    return h;
}

void raise_all() {
    for (const int number : the_hook().signals) ::raise(number);
}

long long asks = 0;

}  // namespace

void stop_hook_asked() {
    ++asks;
    if (the_hook().present && the_hook().at_ask == asks) raise_all();
}

void stop_hook_solved() {
    if (the_hook().present && the_hook().at_ask == 0) raise_all();
}
