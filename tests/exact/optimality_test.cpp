// When a run may call its answer optimal: the exact mode's cut proved it,
// or the certified upper bound (a double) equals the set's density (a
// fraction) exactly. Nearest doubles that only round to each other prove
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "optimality.h"
#include "table_rows.h"

namespace {

struct bound_case {
    std::string name;
    density_fraction density;
    double upper;
    bool meet;
};

const int64_t two_53 = int64_t{1} << 53;

const std::vector<bound_case> bound_cases = {
    {"NoEdges", {0, 1}, 0.0, true},
    {"ZeroBelowAPositiveBound", {0, 1}, 0x1p-1074, false},
    {"Half", {1, 2}, 0.5, true},
    {"NotReduced", {2, 4}, 0.5, true},
    {"Whole", {3, 1}, 3.0, true},
    {"DyadicWithBigDenominator", {3, int64_t{1} << 61}, 0x3p-61, true},
    {"ThirdIsNoDouble", {1, 3}, 1.0 / 3.0, false},
    {"BoundAUnitAbove", {3, 2}, std::nextafter(1.5, 2.0), false},
    {"BoundAUnitBelow", {3, 2}, std::nextafter(1.5, 1.0), false},
    {"BeyondTheMantissa", {two_53 + 1, 1}, static_cast<double>(two_53), false},
    {"LargeWholeNumber", {two_53 * 4, 1}, static_cast<double>(two_53 * 4), true},
    {"DoubleAboveEveryFraction", {1, 1}, 0x1p70, false},
    {"InfiniteBound", {1, 1}, INFINITY, false},
};

class BoundsMeetTest : public testing::TestWithParam<bound_case> {};

TEST_P(BoundsMeetTest, ComparesExactly) {
    const bound_case& c = GetParam();
    EXPECT_EQ(bounds_meet(c.density, c.upper), c.meet);
    EXPECT_EQ(optimum_proved(false, c.density, c.upper), c.meet);
    // A cut's proof needs no bound.
    EXPECT_TRUE(optimum_proved(true, c.density, c.upper));
}

INSTANTIATE_TEST_SUITE_P(Optimality, BoundsMeetTest, testing::ValuesIn(bound_cases), test_support::row_name());

}  // namespace
