// The hints for entries the amount's parser refuses: what each kind of mistake is told, and
// that every number a hint offers is one the parser takes and the one the player typed.
#include "AmountHints.h"

#include "Errors.h"
#include "ParseMoneyAmount.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using namespace moneypatch;

namespace {

struct THintCase {
    const char* Name;
    std::string Text;
    std::string Hint;
};

void PrintTo(const THintCase& c, std::ostream* os) {
    *os << c.Name << " '" << c.Text << "'";
}

const THintCase HintCases[] = {
    {"Empty", "", "type the money the game shows"},
    {"SpacesOnly", "   ", "type the money the game shows"},
    {"TabOnly", "\t", "type the money the game shows"},
    {"SpaceAfter", "42 ", "a space after the number"},
    {"SpacesAround", "  42  ", "a space after the number"},
    {"SpaceAfterHexadecimal", "$1F4 ", "a space after the number"},
    {"TabAfter", "42\t", "a tab after the number"},
    {"SpaceAfterTooLarge", "99999999999 ", ""},
    {"Commas", "1,000", "write it without separators: 1000"},
    {"Points", "1.500", "write it without separators: 1500"},
    {"Space", "12 345", "write it without separators: 12345"},
    {"Millions", "1,000,000", "write it without separators: 1000000"},
    {"Apostrophes", "1'000'000", "write it without separators: 1000000"},
    {"Underscore", "1_000", "write it without separators: 1000"},
    {"NoBreakSpace",
     "1\xC2\xA0"
     "000",
     "write it without separators: 1000"},
    {"NegativeGrouped", "-1,000", "write it without separators: -1000"},
    {"PlusGrouped", "  +1,000", "write it without separators: +1000"},
    {"GroupedWithSpaceAfter", "1,000 ", "write it without separators: 1000"},
    {"GroupedTooLarge", "1,000,000,000,000", ""},
    {"LongFirstGroup", "1234,567", "whole numbers only"},
    {"MixedSeparators", "1,000.000", "whole numbers only"},
    {"GroupOfTwo", "1,000,00", ""},
    {"Cents", "500.00", "whole numbers only"},
    {"Half", "1.5", "whole numbers only"},
    {"DecimalComma", "2,5", "whole numbers only"},
    {"LeadingZeroIsAFraction", "0.500", "whole numbers only"},
    {"GroupedWithCents", "1,000.50", "whole numbers only"},
    {"EuropeanCents", "1.000,5", "whole numbers only"},
    {"UnitAfter", "500 gold", "the number alone: 500"},
    {"LabelBefore", "gold: 500", "the number alone: 500"},
    {"UnitJoined", "500g", "the number alone: 500"},
    {"NegativeInWords", "debt: -5", "the number alone: -5"},
    {"HyphenBetweenWords", "level-5", "the number alone: 5"},
    {"CurrencySign", "500 \xE2\x82\xAC", "the number alone: 500"},
    {"CurrencyStartingWithK", "500 kr", "the number alone: 500"},
    {"ThousandsInWords", "500k gold", "the exact amount, in full"},
    {"CapitalThousandsInWords", "10K gold", "the exact amount, in full"},
    {"MillionsInWords", "gold: 2M", "the exact amount, in full"},
    {"ThousandsApartInWords", "500 k gold", "the exact amount, in full"},
    {"TooLargeInWords", "99999999999 gold", "the number alone"},
    {"TwoNumbersInWords", "500 gold 20 silver", "the number alone"},
    {"LetterOForZero", "5OO", "the digit 0, not the letter O: 500"},
    {"SmallLetterOForZero", "1o0", "the digit 0, not the letter O: 100"},
    {"LetterOForZeroInWords", "5OO gold", "the number alone"},
    {"LetterOInWords", "gold: 500 coins", "the number alone: 500"},
    // "$500" is 1280: a hexadecimal entry's letter O is no decimal zero.
    {"LetterOForZeroInHexadecimal", "$5OO", ""},
    {"LetterOForZeroAfterX", "x5OO", ""},
    {"LetterOForZeroAfter0x", "0x5OO", ""},
    // A game rounds the money it shows this way, so the number the letter makes may be another.
    {"Thousands", "5k", "the exact amount, in full"},
    {"MillionsAsALetter", "-2M", "the exact amount, in full"},
    {"ThousandsWithAFraction", "1.5k", "the exact amount, in full"},
    {"GroupedThousands", "1,500k", "the exact amount, in full"},
    {"TooManyThousands", "5000000k", "the exact amount, in full"},
    {"FileName", "save2.dat", ""},
    {"Path", "/tmp/game-278471845/save", ""},
    {"WindowsPath", "C:\\Saves\\slot1", ""},
    {"Letters", "abc", ""},
    {"TabBefore", "\t5", ""},
    {"SignedHexadecimal", "-$10", ""},
    {"HexadecimalGoneWrong", "$100000000G", ""},
    {"TooLarge", "99999999999", ""},
    {"JustTooLarge", "2147483648", ""},
    {"SpaceAfterSign", "- 5", ""},
    {"TwoSigns", "--5", ""},
    {"Accepted", "500", ""},
    {"AcceptedHexadecimal", "$FF", ""},
    {"AcceptedAfterSpaces", "  123", ""},
    {"AcceptedWithLetters", "0xA1B2", ""},
};

class AmountHints : public testing::TestWithParam<THintCase> {};

TEST_P(AmountHints, HintsForTheMistake) {
    EXPECT_EQ(AmountHint(GetParam().Text), GetParam().Hint);
}

INSTANTIATE_TEST_SUITE_P(Entries, AmountHints, testing::ValuesIn(HintCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The entry's sign and digits, nothing else, with a letter O read as the zero it stands for
// where `lettersO`: the number the player typed, written as the parser takes it.
std::string TypedNumber(std::string_view entry, bool lettersO) {
    std::string number;
    for (char c : entry) {
        if (lettersO && (c == 'O' || c == 'o'))
            c = '0';
        if ((c >= '0' && c <= '9') || c == '-' || c == '+')
            number += c;
    }
    return number;
}

std::string DigitsOf(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// A hint that offers a number offers one the entry takes as it is, and it is the number the
// player typed: the same digits, not another amount in them.
TEST(AmountHintSuggestions, EveryOfferedNumberIsAnAmount) {
    for (const THintCase& c : HintCases) {
        const std::string hint = AmountHint(c.Text);
        const std::size_t colon = hint.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string offered = hint.substr(colon + 2);
        const std::string kind = hint.substr(0, colon);
        std::int32_t value = 0;
        ASSERT_NO_THROW(value = ParseMoneyAmount(offered)) << c.Name << ": '" << offered << "'";
        if (kind == "write it without separators")
            EXPECT_EQ(value, ParseMoneyAmount(TypedNumber(c.Text, false))) << c.Name;
        else if (kind == "the digit 0, not the letter O")
            EXPECT_EQ(value, ParseMoneyAmount(TypedNumber(c.Text, true))) << c.Name;
        else if (kind == "the number alone") {
            EXPECT_NE(c.Text.find(offered), std::string::npos) << c.Name << ": as typed";
            EXPECT_EQ(DigitsOf(offered), DigitsOf(c.Text)) << c.Name << ": every digit typed";
        } else
            ADD_FAILURE() << c.Name << ": a number offered by an unknown hint: '" << hint << "'";
    }
}

} // namespace
