// The number formats and the report lines: every double must read exactly
// as the standard stream prints it by default (printf "%g"), and every line
// must reach the descriptor complete, with its end of line.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"
#include "straightforward.h"
#include "unit_support.h"

namespace {

std::string fast_text(double value) {
    char buffer[64];
    char* end = format_double(buffer, value);
    return std::string(buffer, end);
}

std::string printf_text(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string stream_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

double from_bits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Values chosen at the edges of the format: the switch between fixed and
// scientific notation (exponents -5/-4 and 5/6), rounding that carries into
// a new digit, ties that round to even, denormals and the extremes.
const double table_values[] = {
    1.0 / 3.0, 2.0 / 3.0, 2.5, 1.0, 0.0, -0.0, 0.0001, 0.00001, 1e6, 123456.0, 1234567.0, 1e-5,
    -1.0 / 3.0, -2.5, 0.1 + 0.2, 100000.0, 999999.0, 999999.4, 999999.5, 9999995.0, 0.000099999995,
    0.00009999994, 0.0001000005, 1234565.0, 1234575.0, 0.1234565, 8.5, 1.5e-5, 2.5e-7, 1e15, 1e16,
    1e21, 1e100, 1e300, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9406564584124654e-324,
    2.2250738585072009e-308, 1e-310, -1e-320, 0.5, 0.05, 0.005, 1.0000005, 1.9999995, 12345.65,
    1.23456789e-7, 9.87654321e+7, 42.0, -42.0, 0.9, 0.225, 0.45, 1.49071198499986, 1.0752906583803283,
};

TEST(FormatDouble, MatchesPrintfGeneralFormatOnEdgeValues) {
    for (const double value : table_values) {
        EXPECT_EQ(fast_text(value), printf_text(value)) << "value bits " << std::hexfloat << value;
    }
}

TEST(FormatDouble, ExamplesAsPrinted) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0 / 3.0, "0.333333"}, {2.0 / 3.0, "0.666667"}, {2.5, "2.5"},     {1.0, "1"},
        {0.0, "0"},              {-0.0, "-0"},            {0.0001, "0.0001"}, {0.00001, "1e-05"},
        {1e6, "1e+06"},          {123456.0, "123456"},    {1234567.0, "1.23457e+06"},
        {1e-300, "1e-300"},      {-2.5e-10, "-2.5e-10"},  {999999.5, "1e+06"},
    };
    for (const auto& c : cases) EXPECT_EQ(fast_text(c.value), c.text);
}

TEST(FormatDouble, InfinitiesAndNotANumber) {
    // 0.0 / 0.0 computed at run time gives the NaN with its sign bit set on
    // this platform, which the stream prints as "-nan".
    volatile double zero = 0.0;
    const double computed_nan = zero / zero;
    ASSERT_TRUE(std::isnan(computed_nan));
    EXPECT_EQ(fast_text(computed_nan), printf_text(computed_nan));
    EXPECT_EQ(fast_text(computed_nan), std::signbit(computed_nan) ? "-nan" : "nan");
    EXPECT_EQ(fast_text(-std::numeric_limits<double>::quiet_NaN()), "-nan");
    EXPECT_EQ(fast_text(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(fast_text(std::copysign(std::numeric_limits<double>::quiet_NaN(), 1.0)), "nan");
    EXPECT_EQ(fast_text(from_bits(0x7ff0000000000001ull)), "nan");  // signalling, with a payload
    EXPECT_EQ(fast_text(from_bits(0xfff8000000abcdefull)), "-nan");
    EXPECT_EQ(fast_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(fast_text(-std::numeric_limits<double>::infinity()), "-inf");
    volatile double one = 1.0;
    EXPECT_EQ(fast_text(one / zero), "inf");  // the learning rate of a graph without edges
}

TEST(FormatDouble, MatchesTheStreamOnRandomDoubles) {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 200000; ++i) {
        double value;
        switch (i % 4) {
            case 0:  // any bit pattern: every exponent, denormals, NaN payloads
                value = from_bits(rng());
                break;
            case 1:  // magnitudes around the fixed/scientific switch
                value = unit(rng) * std::pow(10.0, exponent(rng));
                break;
            case 2:  // values close to a rounding boundary of six digits
                value = (std::floor(unit(rng) * 1e6) + 0.5) * std::pow(10.0, exponent(rng) - 6);
                break;
            default:  // small integers and halves, as densities often are
                value = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) / 2.0;
                break;
        }
        if (rng() & 1) value = -value;
        ASSERT_EQ(fast_text(value), stream_text(value)) << "value " << std::hexfloat << value;
    }
}

TEST(ReportLines, EachKindOfLine) {
    const std::string text = unit::capture_report([] {
        write_text_line("Starting Graph reading");
        write_reading_time_line(17);
        write_value_line("Learning rate = ", 0.225);
        write_value_line("Iteration=", int32_t{3});
        write_value_line("Iteration=", int32_t{-2147483647 - 1});
        write_value_line("Iteration=", int32_t{2147483647});
        write_time_line(12, " miliseconds");
        write_time_line(0, "");
        write_time_line(-3, "");
        write_time_line(int64_t{9223372036854775807}, "");
        write_reading_time_line(int64_t{-9223372036854775807} - 1);
        write_value_line("Best density=", 0.5);
        write_value_line("Error=", 1.0 / 3.0);
        write_separator();
        write_value_line("Sum of squares=", 1.49071198499986);
    });
    EXPECT_EQ(text,
              "Starting Graph reading\n"
              "Time for reading input is 17 ms\n"
              "Learning rate = 0.225\n"
              "Iteration=3\n"
              "Iteration=-2147483648\n"
              "Iteration=2147483647\n"
              "Time=12 miliseconds\n"
              "Time=0\n"
              "Time=-3\n"
              "Time=9223372036854775807\n"
              "Time for reading input is -9223372036854775808 ms\n"
              "Best density=0.5\n"
              "Error=0.333333\n"
              "\n"
              "Sum of squares=1.49071\n");
}

TEST(ReportLines, LongTextLineIsWrittenWhole) {
    const std::string long_text(5000, 'x');
    const std::string text = unit::capture_report([&] { write_text_line(long_text.c_str()); });
    EXPECT_EQ(text, long_text + "\n");
}

TEST(ReportLines, LoadVectorLine) {
    const struct {
        const char* name;
        std::vector<double> values;
        double factor;
        const char* text;
    } cases[] = {
        {"ones and zeros", {1.0, 0.0}, 1.0, "b vector=[1,0,]\n"},
        {"no vertices", {}, 1.0, "b vector=[]\n"},
        {"factor applied to every value", {2.0, 3.0, -1.0}, 0.5, "b vector=[1,1.5,-0.5,]\n"},
        {"six digits", {4.0, 2.0}, 1.0 / 3.0, "b vector=[1.33333,0.666667,]\n"},
        {"special values", {std::numeric_limits<double>::infinity(), 0.0}, -1.0, "b vector=[-inf,-0,]\n"},
    };
    for (const auto& c : cases) {
        const std::string text = unit::capture_report([&] { write_load_vector_line(c.values, c.factor); });
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(ReportLines, LongLoadVectorLineMatchesTheStream) {
    // 300000 values of up to 13 characters each: several times any line
    // buffer, so the line is assembled across buffer refills.
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> spread(-1e3, 1e3);
    std::vector<double> values(300000);
    for (size_t i = 0; i < values.size(); ++i) {
        switch (i % 5) {
            case 0: values[i] = -1.2345678901234e-300 * static_cast<double>(i + 1); break;  // longest texts
            case 1: values[i] = 0.0; break;
            case 2: values[i] = spread(rng); break;
            case 3: values[i] = static_cast<double>(i); break;
            default: values[i] = from_bits(rng()); break;
        }
    }
    const double factor = 1.0 / 7.0;
    const std::string text = unit::capture_report([&] { write_load_vector_line(values, factor); });
    std::ostringstream expected;
    straightforward::write_load_vector(expected, values, factor);
    ASSERT_GT(text.size(), size_t{2} << 20);
    EXPECT_TRUE(text == expected.str()) << "the long load-vector line differs from the stream's";
}

// The "Time=" figures: whole milliseconds truncated toward zero, as integer
// division does, also for an interval that a clock adjustment makes
// negative.
TEST(ElapsedMs, TruncatesTowardZero) {
    const struct {
        int64_t start, end, ms;
    } cases[] = {
        {0, 0, 0},
        {0, 999999, 0},
        {0, 1000000, 1},
        {0, 1999999, 1},
        {5, 2000004, 1},
        {1000, 2001000, 2},
        {0, -1, 0},
        {0, -999999, 0},
        {0, -1999999, -1},
        {3000000, 0, -3},
        {1700000000000000000, 1700000000123456789, 123},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elapsed_ms(c.start, c.end), c.ms) << c.start << " to " << c.end;
}

}  // namespace
