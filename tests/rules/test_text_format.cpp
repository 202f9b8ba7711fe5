/*
 * Fixes the text of numbers in three forms: a general form for floats, a grouped form with a set
 * number of decimals, and plain integers. The tables pair inputs with exact texts, and the
 * expected text is repeated on failure to show which row broke.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/text_format.h"

namespace {

TEST(TextFormat, GeneralNumberForm) {
    struct Case {
        float value;
        const char* text;
    };
    // The general form keeps seven significant digits and drops trailing zeros, which hides float
    // noise: 0.1f * 9 shows as 0.9. Seven whole digits still print plainly, eight switch to an
    // exponent, and negative zero loses its sign.
    const Case cases[] = {
        {0.1f, "0.1"},
        {0.25f, "0.25"},
        {12.5f, "12.5"},
        {1000, "1000"},
        {2.25f, "2.25"},
        {0.25f * 9, "2.25"},
        {0.1f * 9, "0.9"},  // 0.90000004 in float
        {0.1f * 3, "0.3"},
        {300, "300"},
        {1234567, "1234567"},
        {9999999, "9999999"},
        {1234.5678f, "1234.568"},
        {-12.5f, "-12.5"},
        {0, "0"},
        {-0.0f, "0"},
        {0.0001f, "0.0001"},
        {12345678, "1.234568E+07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::FormatGeneral(c.value), c.text) << c.text;
}

TEST(TextFormat, GroupedForm) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding comes before grouping and before the sign: 999.999 becomes 1,000.00 and gains a
    // comma, and -0.001 becomes 0.00 without a minus.
    const Case cases[] = {
        {1000, 2, "1,000.00"},
        {1234567.5, 2, "1,234,567.50"},
        {-1000, 2, "-1,000.00"},
        {999.999, 2, "1,000.00"},
        {0, 2, "0.00"},
        {-0.001, 2, "0.00"},
        {12.5, 2, "12.50"},
        {100, 2, "100.00"},
        {123456, 2, "123,456.00"},
        {1000, 0, "1,000"},
        {250, 0, "250"},
        {0, 0, "0"},
        {1e9, 0, "1,000,000,000"},
        {-999999, 0, "-999,999"},
        {static_cast<float>(1234567.5), 2, "1,234,567.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::FormatGrouped(c.value, c.decimals), c.text) << c.text;
    }
}

TEST(TextFormat, GroupedRejectsABadDecimalCount) {
    EXPECT_THROW(common::FormatGrouped(1, -1), std::invalid_argument);
    EXPECT_THROW(common::FormatGrouped(1, 10), std::invalid_argument);
}

TEST(TextFormat, Integers) {
    EXPECT_EQ(common::FormatInteger(0), "0");
    EXPECT_EQ(common::FormatInteger(1000), "1000");
    EXPECT_EQ(common::FormatInteger(-42), "-42");
    // 2^32 does not fit in 32 bits, so a narrower parameter would print 0.
    EXPECT_EQ(common::FormatInteger(4294967296LL), "4294967296");
}

}  // namespace
