// The hints for entries the amount's parser refuses: what each kind of mistake is told, and
// that every number a hint offers is one the parser takes.
#include "AmountHints.h"

#include "Errors.h"
#include "ParseMoneyAmount.h"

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
    {"TooLargeInWords", "99999999999 gold", "the number alone"},
    {"TwoNumbersInWords", "500 gold 20 silver", "the number alone"},
    {"LetterOForZero", "5OO", "the digit 0, not the letter O: 500"},
    {"SmallLetterOForZero", "1o0", "the digit 0, not the letter O: 100"},
    {"LetterOForZeroInWords", "5OO gold", "the number alone"},
    {"LetterOInWords", "gold: 500 coins", "the number alone: 500"},
    {"Thousands", "5k", "the number in full: 5000"},
    {"MillionsAsALetter", "-2M", "the number in full: -2000000"},
    {"TooManyThousands", "5000000k", ""},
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

// A hint that offers a number offers one the entry takes as it is.
TEST(AmountHintSuggestions, EveryOfferedNumberIsAnAmount) {
    for (const THintCase& c : HintCases) {
        const std::string hint = AmountHint(c.Text);
        const std::size_t colon = hint.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string offered = hint.substr(colon + 2);
        EXPECT_NO_THROW(ParseMoneyAmount(offered)) << c.Name << ": '" << offered << "'";
    }
}

} // namespace
