/*
 * Checks how typed money amounts become 32-bit integers. Each row of one table goes first to
 * MoneyAmountOutOfRange and then to ParseMoneyAmount, so a text that is merely too large is told
 * apart from a malformed one. A separate test covers HexadecimalLooksDecimal, which picks out
 * hexadecimal texts a reader could take for a different decimal number.
 */
#include "ParseMoneyAmount.h"

#include "Errors.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace moneypatch;

namespace {

struct Case {
    std::string Text;
    std::optional<std::int32_t> Expected; // nullopt: rejected
    // Rejected only for its size: written as an amount, outside the range.
    bool OutOfRange = false;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "'" << c.Text << "'";
}

class ParseMoneyAmountTable : public testing::TestWithParam<Case> {};

TEST_P(ParseMoneyAmountTable, ConvertsOrRejects) {
    const Case& c = GetParam();
    // Asked for accepted texts too, which must give false. A text both too large and malformed,
    // such as "99999999999 " with its trailing space, counts as malformed, so false as well.
    EXPECT_EQ(MoneyAmountOutOfRange(c.Text), c.OutOfRange);
    if (c.Expected) {
        EXPECT_EQ(ParseMoneyAmount(c.Text), *c.Expected);
        return;
    }
    try {
        ParseMoneyAmount(c.Text);
        // FAIL records the failure and returns from the test; the catch below sees only what the
        // parser throws.
        FAIL() << "accepted";
    } catch (const EConvertError& error) {
        // The text is quoted exactly as passed in, spaces and all.
        EXPECT_EQ(error.Message, "'" + c.Text + "' is not a valid integer value");
    }
}

// Hexadecimal fills all 32 bits, so $FFFFFFFF is -1 and $80000000 is INT32_MIN, while decimal
// 2147483648 is out of range. Leading zeros don't count towards the size. The last row gives its
// length because a plain literal would end at the zero byte.
const Case Cases[] = {
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"0", 0},
    {"-0", 0},
    {"+0", 0},
    {"007", 7},
    {"  123", 123},
    {"123 ", std::nullopt},
    {"+7", 7},
    {"-7", -7},
    {"500", 500},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt, true},
    {"4294967296", std::nullopt, true},
    {"99999999999", std::nullopt, true},
    {"00000000002147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"-2147483649", std::nullopt, true},
    {"$FF", 255},
    {"xff", 255},
    {"XfF", 255},
    {"0XfF", 255},
    {"0xff", 255},
    {"  $10", 16},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"$000000001", 1},
    {"$100000000", std::nullopt, true},
    {"  0x0123456789", std::nullopt, true},
    {"+99999999999", std::nullopt, true},
    {"99999999999 ", std::nullopt},
    {"$100000000G", std::nullopt},
    {"-$10", std::nullopt},
    {"+$10", std::nullopt},
    {"-0x10", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"0x$1", std::nullopt},
    {"$G", std::nullopt},
    {"$1 ", std::nullopt},
    {"1,000", std::nullopt},
    {"- 5", std::nullopt},
    {"-", std::nullopt},
    {"+", std::nullopt},
    {"--5", std::nullopt},
    {"\t5", std::nullopt},
    {"5\t", std::nullopt},
    {"12a", std::nullopt},
    {"0y", std::nullopt},
    {"1e3", std::nullopt},
    {"\xB9", std::nullopt},
    {std::string("1\0", 2), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Entries, ParseMoneyAmountTable, testing::ValuesIn(Cases));

// Hexadecimal written with decimal digits only is the one easily misread.
TEST(HexadecimalLooksDecimal, OnlyHexadecimalThatReadsAsAnotherDecimalNumber) {
    // $500 is 1280 but reads as 500.
    for (const char* text : {"$500", " x10", "X010", "$99"})
        EXPECT_TRUE(HexadecimalLooksDecimal(text)) << text;
    // A single significant digit has the same value in both bases, as in $5 and $0009. A letter
    // digit or the 0x prefix also gives false.
    for (const char* text :
         {"500", "-500", "$1F4", "xA", "0x500", "0X123", "$5", "$0009", "x0", "$", "", "5x"})
        EXPECT_FALSE(HexadecimalLooksDecimal(text)) << text;
}

} // namespace
