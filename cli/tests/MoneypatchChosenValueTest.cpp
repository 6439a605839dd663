// --to, --verbose, the range of an amount and Windows' /?, as whole runs of the program.
#include "MoneypatchProcess.h"
#include "ReferencePatchMoney.h"

using namespace moneypatch::testing;

namespace {

using MoneypatchChosenValue = MoneypatchCommand;

const std::string Found = "Operation was a succes! Enjoy all the money given to you :-)\n";
const std::string NotPresent = "The amount of money you specified is NOT present in the file!\n";
// The leading space lets it follow an invalid-value message directly, and the newline is its last
// character, which outOfRangeGivenTo relies on when it cuts one character off.
const std::string OutOfRange =
    " (out of range: decimal -2147483648 to 2147483647, hexadecimal up to $FFFFFFFF)\n";

// The dry run's lines for these offsets.
std::string Listed(const std::vector<std::uint32_t>& offsets) {
    std::string text;
    for (std::uint32_t offset : offsets) {
        // The longest line is 22 characters (0x, eight hex digits, a space, up to ten decimal
        // digits and a newline), so it fits with its terminating null.
        char line[32];
        std::snprintf(line, sizeof line, "0x%08x %u\n", offset, offset);
        text += line;
    }
    return text;
}

// Only a count of exactly 1 takes the singular. Dry runs pass "would be" for both forms, since it
// reads the same either way.
std::string Counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + (count == 1 ? " place " : " places ") +
           (count == 1 ? singular : plural) + " replaced.\n";
}

// ReferencePatchMoneyNarrowed works out the expected bytes and offsets, and the program then runs
// three ways on the same save: plain, dry run and verbose. Each run must agree with that one
// result.
TEST_F(MoneypatchChosenValue, ToWritesTheValueAsThePlainLoopDoes) {
    struct TCase {
        std::string Name;
        Bytes Save;
        std::string Amount;
        std::int32_t AmountValue;
        std::string Value;
        std::int32_t ValueValue;
    };
    // Two rows depend on the search reading bytes already changed. With $0001F477 the seven bytes
    // become 77 F4 01 00 00 00 00 after offset 0, so offsets 1, 2 and 3 match in turn. With nine
    // bytes of 1 and the value 0, offset 0 clears bytes 0 to 3, so the next match is at 4 and byte
    // 8 stays 1.
    const TCase cases[] = {
        {"a lower cap", Joined({{3}, Stored(500), {4, 5}, Stored(500)}), "500", 500, "999999",
         999999},
        // Each replacement ends with F4 01 00 and, followed by 00, makes a new 500.
        {"the value completes the next match", Joined({Stored(500), {0, 0, 0}}), "500", 500,
         "$0001F477", 0x0001F477},
        {"the amount itself", Joined({Stored(500), Stored(500)}), "500", 500, "0x1F4", 500},
        {"negative", Joined({{9}, Stored(-1)}), "-1", -1, "-7", -7},
        {"hides the overlapping copy", Bytes(9, 1), "16843009", 0x01010101, "0", 0},
        {"absent", PatternBytes(40, 3), "$7FFFFFFF", 0x7FFFFFFF, "1", 1},
    };
    for (const TCase& c : cases) {
        // The reference changes this copy in place; c.Save stays as it was, to refill the file
        // before each run and to compare a dry run against.
        Bytes expected = c.Save;
        const moneypatch::TPatchReport wanted =
            ReferencePatchMoneyNarrowed(expected, c.AmountValue, {}, c.ValueValue);
        const bool found = wanted.ReplacedCount != 0;
        const std::string path = Folder.File("save.dat");
        struct TRun {
            std::vector<std::string> Options;
            bool Writes;
            std::string Out;
        };
        const TRun runs[] = {
            {{"--to=" + c.Value}, true, found ? Found : NotPresent},
            {{"--to", c.Value, "-n"},
             false,
             found ? Listed(wanted.ReplacedOffsets) +
                         Counted(wanted.ReplacedCount, "would be", "would be")
                   : NotPresent},
            {{"-v", "--to", c.Value},
             true,
             found ? Listed(wanted.ReplacedOffsets) + Counted(wanted.ReplacedCount, "was", "were")
                   : NotPresent},
        };
        for (const TRun& run : runs) {
            // The previous run may have patched the file, so each run starts from the original
            // bytes.
            WriteBytes(path, c.Save);
            std::vector<std::string> arguments = run.Options;
            arguments.insert(arguments.end(), {c.Amount, path});
            TOutcome outcome = Run(arguments);
            EXPECT_EQ(outcome.ExitCode, found ? 0 : 1) << c.Name << ", " << run.Options[0];
            EXPECT_EQ(WithoutAmountLine(outcome.Out), run.Out) << c.Name << ", " << run.Options[0];
            EXPECT_EQ(outcome.Err, "") << c.Name << ", " << run.Options[0];
            EXPECT_EQ(ReadBytes(path), run.Writes ? expected : c.Save)
                << c.Name << ", " << run.Options[0];
        }
    }
}

TEST_F(MoneypatchChosenValue, VerboseListsWhatWasReplacedAndCountsIt) {
    const std::string path = Folder.File("save.dat"), older = Folder.File("older.dat");
    const Bytes patched = Stored(99999999);
    struct TCase {
        std::vector<std::string> Options;
        Bytes Save, After;
        int ExitCode;
        std::string Out;
    };
    // The expected lines are literals here, independent of Listed and Counted: 41968 is 0xa3f0,
    // padded to eight hex digits. With -vq the listing is silenced yet the save is still patched;
    // with -nv the bytes stay and the wording turns to "would be".
    const TCase cases[] = {
        {{"-v"},
         Joined({Stored(500), {1, 2}, Stored(500)}),
         Joined({patched, {1, 2}, patched}),
         0,
         "0x00000000 0\n0x00000006 6\n2 places were replaced.\n"},
        {{"--verbose"},
         Joined({Bytes(41968, 7), Stored(500), {9}}),
         Joined({Bytes(41968, 7), patched, {9}}),
         0,
         "0x0000a3f0 41968\n1 place was replaced.\n"},
        {{"-v"}, Stored(7), Stored(7), 1, NotPresent},
        {{"-vq"}, Stored(500), patched, 0, ""},
        {{"-nv"}, Stored(500), Stored(500), 0, "0x00000000 0\n1 place would be replaced.\n"},
        // Narrowed: only the place the older save held 350 at.
        {{"-v", "--was", "350", "--in", older},
         Joined({Stored(500), Stored(500)}),
         Joined({Stored(500), patched}),
         0,
         "0x00000004 4\n1 place was replaced.\n"},
    };
    // Both places in the narrowed case's save hold 500, but this older one holds 1 at offset 0 and
    // 350 at offset 4, so only offset 4 meets --was 350.
    WriteBytes(older, Joined({Stored(1), Stored(350)}));
    for (const TCase& c : cases) {
        WriteBytes(path, c.Save);
        std::vector<std::string> arguments = c.Options;
        arguments.insert(arguments.end(), {"500", path});
        TOutcome outcome = Run(arguments);
        EXPECT_EQ(outcome.ExitCode, c.ExitCode) << c.Options[0];
        EXPECT_EQ(WithoutAmountLine(outcome.Out), c.Out) << c.Options[0];
        EXPECT_EQ(outcome.Err, "") << c.Options[0];
        EXPECT_EQ(ReadBytes(path), c.After) << c.Options[0];
    }
}

TEST_F(MoneypatchChosenValue, AnAmountOutOfRangeSaysSoAndTheRange) {
    const std::string path = Folder.File("save.dat");
    WriteBytes(path, Stored(500));
    const std::string invalid = " is not a valid integer value.";
    // The range, then the option the amount was given to.
    const auto outOfRangeGivenTo = [](const std::string& option) {
        return OutOfRange.substr(0, OutOfRange.size() - 1) + " (given to " + option + ")\n";
    };
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Err;
    };
    // 2147483648 and -2147483649 are one step past the decimal limits, and $100000000 is one past
    // $FFFFFFFF. The amount with a trailing space does not count as a number, so its size does not
    // matter and no range is given.
    const TCase cases[] = {
        {{"99999999999", path}, "moneypatch: '99999999999'" + invalid + OutOfRange},
        {{"2147483648", path}, "moneypatch: '2147483648'" + invalid + OutOfRange},
        {{"-2147483649", path}, "moneypatch: '-2147483649'" + invalid + OutOfRange},
        {{"$100000000", path}, "moneypatch: '$100000000'" + invalid + OutOfRange},
        {{"--to=0x1FFFFFFFF", "500", path},
         "moneypatch: '0x1FFFFFFFF'" + invalid + outOfRangeGivenTo("--to")},
        {{"--was", "4294967296", "--in", path, "500", path},
         "moneypatch: '4294967296'" + invalid + outOfRangeGivenTo("--was")},
        // Not numbers at all: the message alone, as the window shows it.
        {{"abc", path}, "moneypatch: 'abc'" + invalid + "\n"},
        {{"99999999999 ", path}, "moneypatch: '99999999999 '" + invalid + "\n"},
        {{"--to=", "500", path},
         "moneypatch: ''" + invalid + " (given to --to; type the money the game shows)\n"},
    };
    for (const TCase& c : cases) {
        TOutcome outcome = Run(c.Arguments);
        EXPECT_EQ(outcome.ExitCode, 2) << c.Arguments[0];
        EXPECT_EQ(outcome.Out, "") << c.Arguments[0];
        EXPECT_EQ(outcome.Err, c.Err) << c.Arguments[0];
        EXPECT_EQ(ReadBytes(path), Stored(500)) << c.Arguments[0];
        // A refused amount must leave no extra file, such as a backup, beside the save.
        EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"save.dat"}) << c.Arguments[0];
    }
}

TEST_F(MoneypatchChosenValue, HelpSaysTheRange) {
    const TOutcome help = Run({"--help"});
    EXPECT_NE(help.Out.find("from -2147483648 to 2147483647"), std::string::npos);
    EXPECT_NE(help.Out.find("up to FFFFFFFF"), std::string::npos);
}

TEST_F(MoneypatchChosenValue, ALoneSlashQuestionMarkIsHelpOnWindowsOnly) {
    const TOutcome help = Run({"--help"});
    const TOutcome asked = Run({"/?"});
#ifdef _WIN32
    EXPECT_EQ(asked.ExitCode, 0);
    EXPECT_EQ(asked.Out, help.Out);
    EXPECT_EQ(asked.Err, "");
#else
    EXPECT_EQ(asked.ExitCode, 2);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that ignores the usage text after it. Here /? was taken as the amount, which leaves FILE
    // missing.
    EXPECT_EQ(asked.Err.rfind("moneypatch: missing FILE operand after '/?'\n", 0), 0u) << asked.Err;
#endif
    // Beside other arguments it is an operand, as any other.
    const TOutcome operand = Run({"/?", "500"});
    // With a second argument, /? is the amount on either system, so the run fails with code 2 and
    // prints no help.
    EXPECT_EQ(operand.ExitCode, 2);
    EXPECT_EQ(operand.Out, "");
}

} // namespace
