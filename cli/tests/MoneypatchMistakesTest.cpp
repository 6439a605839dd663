// The mistakes a player makes on the command line, each told for what it is: the amount after
// the file, an option's amount that is no number, an older copy that is not there, a Windows
// switch, and hexadecimal that reads as a decimal number too, which a list also shows both
// ways.
#include "MoneypatchProcess.h"

using namespace moneypatch::testing;

namespace {

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)\n";
const std::string Usage = UsageLines;

struct TMistakeCase {
    const char* Name;
    // Arguments; "SAVE" stands for the save's path, "MISSING" for a file that is not there.
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Out;
    // Standard error, with the paths in place of SAVE and MISSING; for MISSING, the system's
    // words for a missing file in place of "NOFILE".
    std::string Err;
};

void PrintTo(const TMistakeCase& mistake, std::ostream* out) {
    *out << mistake.Name;
}

const TMistakeCase MistakeCases[] = {
    {"TheAmountAfterTheFile",
     {"SAVE", "500"},
     2,
     "",
     "moneypatch: 'SAVE' is not a valid integer value. (the amount comes first, then the file)\n"},
    {"TwoThingsThatAreNoAmount",
     {"SAVE", "MISSING"},
     2,
     "",
     "moneypatch: 'SAVE' is not a valid integer value.\n"},
    {"AnOlderAmountThatIsNoNumber",
     {"--was", "abc", "--in", "SAVE", "500", "SAVE"},
     2,
     "",
     "moneypatch: 'abc' is not a valid integer value. (given to --was)\n"},
    {"AValueThatIsNoNumber",
     {"--to", "lots", "500", "SAVE"},
     2,
     "",
     "moneypatch: 'lots' is not a valid integer value. (given to --to)\n"},
    {"AnOlderCopyThatIsNotThere",
     {"--was", "7", "--in", "MISSING", "500", "SAVE"},
     2,
     "",
     "NOFILE; the older copy given to --in)\n"},
    {"AWindowsSwitch",
     {"500", "SAVE", "/b"},
     2,
     "",
     "moneypatch: extra operand '/b' (options start with -: '-b', not '/b')\n" + Usage},
    {"AWindowsSwitchFirst",
     {"/n", "500", "SAVE"},
     2,
     "",
     "moneypatch: extra operand 'SAVE' (options start with -: '-n', not '/n')\n" + Usage},
    {"AFileNamedLikeNoSwitch",
     {"500", "SAVE", "/x"},
     2,
     "",
     "moneypatch: extra operand '/x'\n" + Usage},
    // A list says first what it searches for, both ways, and what it writes where --to says.
    {"ADryRunSaysTheAmountBothWays",
     {"-n", "1280", "SAVE"},
     0,
     "Searching for 1280 ($500):\n0x00000000 0\n1 place would be replaced.\n",
     ""},
    {"ANegativeAmountBothWays",
     {"-n", "-7", "SAVE"},
     1,
     "Searching for -7 ($FFFFFFF9):\nThe amount of money you specified is NOT present in the "
     "file!\n",
     ""},
    {"AListedSaveSaysTheAmountAndTheValue",
     {"-v", "--to", "-2", "$500", "SAVE"},
     0,
     "Searching for 1280 ($500), to write -2 ($FFFFFFFE):\n0x00000000 0\n"
     "1 place was replaced.\n",
     "moneypatch: '$500' is hexadecimal: the amount 1280 in decimal\n"},
    {"HexadecimalThatLooksDecimal",
     {"$500", "SAVE"},
     0,
     Found,
     "moneypatch: '$500' is hexadecimal: the amount 1280 in decimal\n"},
    {"HexadecimalThatLooksDecimalGivenToTo",
     {"--to", "x10", "1280", "SAVE"},
     0,
     Found,
     "moneypatch: 'x10' is hexadecimal: the amount 16 in decimal\n"},
    {"HexadecimalThatLooksDecimalQuietly", {"-q", "$500", "SAVE"}, 0, "", ""},
    // Read either way, the same number: nothing to say.
    {"HexadecimalOfOneDigit",
     {"$5", "SAVE"},
     1,
     "The amount of money you specified is NOT present in the file!\n",
     ""},
    {"HexadecimalWrittenTheCProgrammersWay", {"0x500", "SAVE"}, 0, Found, ""},
    {"HexadecimalWithLetters",
     {"$500A", "SAVE"},
     1,
     "The amount of money you specified is NOT present in the file!\n",
     ""},
};

class MoneypatchMistakes : public MoneypatchCommand,
                           public ::testing::WithParamInterface<TMistakeCase> {};

TEST_P(MoneypatchMistakes, EachIsToldForWhatItIs) {
    const TMistakeCase& mistake = GetParam();
    const std::string save = Folder.File("save.dat");
    const std::string missing = Folder.File("missing.dat");
    WriteBytes(save, Stored(1280));
    std::vector<std::string> arguments;
    for (const std::string& argument : mistake.Arguments)
        arguments.push_back(argument == "SAVE" ? save : argument == "MISSING" ? missing : argument);

    const TOutcome outcome = Run(arguments);

    std::string noFile = NoSuchFileLine(missing);
    noFile.pop_back(); // its closing bracket, for the role to go before it
    const std::string err = Replaced(
        Replaced(Replaced(mistake.Err, "NOFILE", noFile), "SAVE", save), "MISSING", missing);
    EXPECT_EQ(outcome.ExitCode, mistake.ExitCode);
    EXPECT_EQ(outcome.Out, mistake.Out);
    EXPECT_EQ(outcome.Err, err);
}

INSTANTIATE_TEST_SUITE_P(Mistakes, MoneypatchMistakes, ::testing::ValuesIn(MistakeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
