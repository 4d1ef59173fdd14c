// The test binary's entry: the tests, or the launcher of measured_run.h
// when started with its flag.
#include <gtest/gtest.h>

#include <cstring>

#include "measured_run.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], hostile::launcher_flag) == 0) return hostile::measured_launcher_main(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
