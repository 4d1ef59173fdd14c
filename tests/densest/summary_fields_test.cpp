// The two walks of a summary's entries: the JSON writer writes only the
// entries' members, in their order; the text writer only their lines, a
// label in a column of 12 and a row as its text alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "summary_fields.h"

namespace {

template <typename Print>
std::string printed(Print print, const std::vector<summary_field>& fields) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    print(out, fields);
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A member shown on a line, one the text leaves out, a line of its own
// with rows under it, a member whose line this run has not, and a
// longest label.
std::vector<summary_field> entries() {
    return {
        member("n", "3", {{"graph", "3 vertices"}}),
        member("m", "2"),
        text_only({{"levels", "2 (all of them)"}, {nullptr, "  level 1"}, {nullptr, "  level 2"}}),
        member("output", "null", {}),
        member("trace", "\"t.csv\"", {{"set written", "t.csv"}, {"abcdefghijkl", "x"}}),
    };
}

TEST(SummaryFields, JsonWritesTheMembersOnlyInTheirOrder) {
    EXPECT_EQ(
        printed([](std::FILE* out, const std::vector<summary_field>& f) { print_json_members(out, f); }, entries()),
        "\"n\": 3, \"m\": 2, \"output\": null, \"trace\": \"t.csv\"");
    EXPECT_EQ(printed([](std::FILE* out, const std::vector<summary_field>& f) { print_json_members(out, f); },
                      {text_only({{"optimal", "yes"}})}),
              "");
}

TEST(SummaryFields, TextWritesTheLinesOnlyWithTheirLabelsInAColumn) {
    EXPECT_EQ(printed([](std::FILE* out, const std::vector<summary_field>& f) { print_text_lines(out, f); }, entries()),
              "graph        3 vertices\n"
              "levels       2 (all of them)\n"
              "  level 1\n"
              "  level 2\n"
              "set written  t.csv\n"
              "abcdefghijkl x\n");
}

TEST(SummaryFields, PrintfTextHoldsTheWholeText) {
    EXPECT_EQ(printf_text("%.3f s, %.3e", 1.0 / 3.0, 12345.0), "0.333 s, 1.234e+04");
    EXPECT_EQ(printf_text("%s", std::string(300, 'x').c_str()), std::string(300, 'x'));
    EXPECT_EQ(printf_text("%s", ""), "");
}

}  // namespace
