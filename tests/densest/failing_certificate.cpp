// A certificate check that finds every cut wrong. The test build of densest
// (densest_failing_check) links it in place of density_certificate.cpp's,
// which the static library then leaves out, so that the tests can watch
// the program meet a fault of its own; the shipped program is untouched.
#include "density_certificate.h"

#include "failing_certificate.h"

std::string certificate_problem(const simple_graph&, const std::vector<int32_t>&, const density_cut&) {
    return failing_certificate_problem;
}
