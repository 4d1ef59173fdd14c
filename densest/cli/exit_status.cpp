// The exit status and message for an exception that ends a run.
#include "exit_status.h"

#include <new>
#include <stdexcept>

#include "exact_search.h"
#include "solve.h"

run_ending ending_for(const std::exception_ptr& error) {
    run_ending ending;
    try {
        std::rethrow_exception(error);
    } catch (const solve_fault& fault) {
        ending = {fault.what(), 3};
    } catch (const certificate_fault& fault) {
        ending = {std::string("internal error: ") + fault.what(), 3};
    } catch (const std::bad_alloc&) {
        ending = {"out of memory", 1};
    } catch (const std::exception& other) {
        ending = {other.what(), 1};
    }
    // One line: a name or a message with a line break in it must not split it.
    for (char& c : ending.message)
        if (c == '\n' || c == '\r') c = ' ';
    return ending;
}
