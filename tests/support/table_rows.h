// Naming the tests of a table: every table of cases in this suite is a
// struct with a `name` field, which becomes the test's name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace test_support {

// `text` as a test name: every byte that is no letter or digit becomes '_'
// (graph file names hold '-' and '.').
inline std::string identifier(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

// Tables of strings (graph names) named by the strings.
struct string_name {
    std::string operator()(const testing::TestParamInfo<std::string>& info) const { return identifier(info.param); }
};

struct row_name {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

}  // namespace test_support
