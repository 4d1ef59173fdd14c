// Naming the tests of a table: every table of cases in this suite is a
// struct with a `name` field, which becomes the test's name.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

struct row_name {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

}  // namespace test_support
