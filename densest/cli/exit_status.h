// What densest's front ends print and return for an exception that ends a
// run: a fault of the program (a set that does not recount, a cut that
// fails its check) is status 3, anything else (input, files, memory) 1.
#pragma once

#include <exception>
#include <string>

struct run_ending {
    std::string message;  // one line: line breaks become blanks
    int status = 1;
};

// `error` is the exception caught (std::current_exception()).
run_ending ending_for(const std::exception_ptr& error);
