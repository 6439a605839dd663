/*
 * Turns the argument list into a TCommandLine. One pass applies options as they come and collects
 * the operands. Pairing older saves, checking operands and choosing the backup wait until the pass
 * is over, because options may stand anywhere and later ones can change the outcome. A request for
 * help or the version ends the pass and skips those checks. What cannot be run raises EUsageError,
 * either here or from the backup word lookup.
 */
#include "CommandLine.h"

#include "ProgramArguments.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace moneypatch::cli {
namespace {

enum class TOptionId { DryRun, Verbose, To, All, Backup, Suffix, Quiet, Was, In, Help, Version };

// Whether the long form takes an argument. An optional one only as "--name=value", as with
// getopt_long; the short forms take none.
enum class TArgument { None, Required, Optional };

struct TOption {
    std::string_view Long;
    char Short; // 0: long form only
    TArgument Argument;
    TOptionId Id;
};

// Both lookups and the switch hint read this table, so a new option needs a row here and a case in
// Apply. The row order shows only in the list of candidates for an ambiguous name. A short letter
// given to an option with a required argument would not work, since bundles pass none.
constexpr TOption Options[] = {
    {"dry-run", 'n', TArgument::None, TOptionId::DryRun},
    {"verbose", 'v', TArgument::None, TOptionId::Verbose},
    {"to", 0, TArgument::Required, TOptionId::To},
    {"all", 0, TArgument::None, TOptionId::All},
    {"backup", 'b', TArgument::Optional, TOptionId::Backup},
    {"suffix", 0, TArgument::Required, TOptionId::Suffix},
    {"quiet", 'q', TArgument::None, TOptionId::Quiet},
    {"was", 0, TArgument::Required, TOptionId::Was},
    {"in", 0, TArgument::Required, TOptionId::In},
    {"help", 'h', TArgument::None, TOptionId::Help},
    {"version", 0, TArgument::None, TOptionId::Version},
};

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

// "-7" is a negative amount and "-" a file name, not options.
bool LooksLikeOption(const std::string& argument) {
    // "-n" and "--" pass, "-" and "-7" do not. A file name that starts with a dash therefore has
    // to come after "--".
    return argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
}

// An exact name, or else a prefix that names one option only, as getopt_long allows.
const TOption& LongOption(std::string_view name) {
    const TOption* found = nullptr;
    int matches = 0;
    std::string candidates;
    // "--vers" fits only "version" and is accepted, while "--ver" also fits "verbose" and is
    // refused with both named. An exact name returns at once, so a later option whose name merely
    // begins with it would not make it ambiguous.
    for (const TOption& option : Options) {
        if (option.Long == name)
            return option;
        if (option.Long.starts_with(name)) {
            found = &option;
            ++matches;
            candidates.append(" '--").append(option.Long).append("'");
        }
    }
    const std::string shown = Quoted("--" + std::string(name));
    if (matches == 0)
        throw EUsageError("unrecognized option " + shown);
    if (matches > 1)
        throw EUsageError("option " + shown + " is ambiguous; possibilities:" + candidates);
    // Points into the constant table, so the reference stays valid after the return.
    return *found;
}

const TOption& ShortOption(char letter) {
    for (const TOption& option : Options)
        if (option.Short != 0 && option.Short == letter)
            return option;
    throw EUsageError("invalid option -- " + Quoted(std::string_view(&letter, 1)));
}

// A Windows switch ("/b") among the operands, where an option was meant: what to write.
std::string SwitchHint(const std::vector<std::string>& operands) {
    // Called only once there are too many operands, so "/b" still works as a file name in a
    // command line of the right length. For "/b 5 save.dat" the message names the extra 'save.dat'
    // and suggests '-b', not '/b'.
    for (const std::string& operand : operands) {
        if (operand.size() != 2 || operand[0] != '/')
            continue;
        for (const TOption& option : Options)
            if (option.Short != 0 && option.Short == operand[1])
                return std::string(" (options start with -: ") + Quoted("-" + operand.substr(1)) +
                       ", not " + Quoted(operand) + ")";
    }
    return {};
}

class TParser {
public:
    explicit TParser(const std::vector<std::string>& arguments) : Arguments(arguments) {}

    TCommandLine Parse() {
#ifdef _WIN32
        // The way Windows programs are asked for their help.
        if (Arguments.size() == 1 && Arguments[0] == "/?") {
            Result.Action = TCommandLine::TAction::ShowHelp;
            return Result;
        }
#endif
        std::vector<std::string> operands;
        bool optionsEnded = false;
        // Next moves past the argument before it is handled, so an option that needs a value finds
        // it at Next and moves on once more. Without that step the value would be read again as an
        // operand or option.
        for (Next = 0; Next < Arguments.size() && Result.Action == TCommandLine::TAction::Run;) {
            const std::string& argument = Arguments[Next++];
            if (optionsEnded || !LooksLikeOption(argument))
                operands.push_back(argument);
            else if (argument == "--")
                optionsEnded = true;
            else if (argument.starts_with("--"))
                TakeLong(std::string_view(argument).substr(2));
            else
                TakeShortBundle(std::string_view(argument).substr(1));
        }
        // Returning here lets "--help" stand alone; the checks below would complain about missing
        // operands.
        if (Result.Action != TCommandLine::TAction::Run)
            return Result;
        PairOlderSaves();
        TakeOperands(operands);
        ChooseBackup();
        return Result;
    }

private:
    void TakeLong(std::string_view text) {
        // Split at the first equals sign only: "--suffix=a=b" has the value "a=b". With no sign,
        // equals is npos and the whole text is the name.
        const auto equals = text.find('=');
        const TOption& option = LongOption(text.substr(0, equals));
        // Messages show the full name, even where the user wrote a shortened one.
        const std::string shown = Quoted("--" + std::string(option.Long));
        if (option.Argument == TArgument::None) {
            if (equals != std::string_view::npos)
                throw EUsageError("option " + shown + " doesn't allow an argument");
            Apply(option.Id);
        } else if (equals != std::string_view::npos) {
            // "--backup=" arrives as an empty argument, which is not the same as no argument.
            Apply(option.Id, std::string(text.substr(equals + 1)));
        } else if (option.Argument == TArgument::Optional) {
            // The next argument is left alone: in "--backup simple" the word "simple" becomes an
            // operand.
            Apply(option.Id);
        } else {
            Apply(option.Id, TakeArgument(shown));
        }
    }

    // "-nq": every letter an option; none of the short options takes an argument.
    void TakeShortBundle(std::string_view letters) {
        for (char letter : letters) {
            const TOption& option = ShortOption(letter);
            Apply(option.Id);
            // The rest of the bundle is not looked at after help, so "-hx" shows help although "x"
            // is no option.
            if (Result.Action != TCommandLine::TAction::Run)
                return;
        }
    }

    // The next argument, whatever it looks like: "--was -7" is the amount -7.
    std::string TakeArgument(const std::string& shownOption) {
        if (Next == Arguments.size())
            throw EUsageError("option " + shownOption + " requires an argument");
        return Arguments[Next++];
    }

    // `argument` is the option's argument, when it was given one.
    void Apply(TOptionId id, const std::optional<std::string>& argument = std::nullopt) {
        // Empty when no argument was given. The options that require one always get it from
        // TakeLong, so for them an empty value was written by the user.
        const std::string value = argument.value_or("");
        switch (id) {
        case TOptionId::DryRun:
            Result.DryRun = true;
            break;
        case TOptionId::Verbose:
            Result.Verbose = true;
            break;
        case TOptionId::To:
            // A repeated --to replaces the earlier one, as --suffix does below; --was and --in add
            // to their lists instead.
            Result.ValueText = value;
            break;
        case TOptionId::All:
            Result.All = true;
            break;
        case TOptionId::Backup:
            BackupAsked = true;
            // As cp: a later -b keeps the CONTROL given before it.
            if (argument)
                ControlWord = value;
            break;
        case TOptionId::Quiet:
            Result.Quiet = true;
            break;
        case TOptionId::Help:
            Result.Action = TCommandLine::TAction::ShowHelp;
            break;
        case TOptionId::Version:
            Result.Action = TCommandLine::TAction::ShowVersion;
            break;
        case TOptionId::Suffix:
            // Naming a suffix asks for a backup; an empty one would name FILE itself.
            if (value.empty())
                throw EUsageError("the backup suffix must not be empty: the backup would be "
                                  "FILE itself");
            Suffix = value;
            BackupAsked = true;
            break;
        case TOptionId::Was:
            OlderAmounts.push_back(value);
            break;
        case TOptionId::In:
            OlderPaths.push_back(value);
            break;
        }
    }

    // The k-th --was goes with the k-th --in.
    void PairOlderSaves() {
        // With two --was and one --in, pairs is 1 and the message names the second amount, at
        // index 1. At most one of the two checks can fire, because pairs equals the shorter
        // length.
        const std::size_t pairs = std::min(OlderAmounts.size(), OlderPaths.size());
        if (OlderAmounts.size() > pairs)
            throw EUsageError("--was " + Quoted(OlderAmounts[pairs]) +
                              " has no --in OLD_FILE to go with it");
        if (OlderPaths.size() > pairs)
            throw EUsageError("--in " + Quoted(OlderPaths[pairs]) +
                              " has no --was OLD to go with it");
        for (std::size_t i = 0; i < pairs; ++i)
            Result.OlderSaves.push_back({OlderAmounts[i], OlderPaths[i]});
    }

    void TakeOperands(const std::vector<std::string>& operands) {
        if (operands.empty())
            throw EUsageError("missing operand");
        if (operands.size() == 1)
            throw EUsageError("missing FILE operand after " + Quoted(operands[0]));
        // Shows the third operand, the first one too many, with a hint if a Windows-style switch
        // is among them.
        if (operands.size() > 2)
            throw EUsageError("extra operand " + Quoted(operands[2]) + SwitchHint(operands));
        Result.AmountText = operands[0];
        Result.Path = operands[1];
    }

    // CONTROL, else VERSION_CONTROL, else existing; --suffix, else SIMPLE_BACKUP_SUFFIX.
    void ChooseBackup() {
        // Without --backup or --suffix the environment is not consulted, and Backup stays None.
        if (!BackupAsked)
            return;
        // An empty CONTROL, as in "--backup=", counts as none given and falls through to the
        // environment; an empty word there gives Existing. The second argument makes an error name
        // the source that was at fault. The outcome can still be None, as with "--backup=off".
        Result.Backup =
            ControlWord && !ControlWord->empty()
                ? BackupControlFrom(*ControlWord, "backup type")
                : BackupControlFrom(EnvironmentVariable("VERSION_CONTROL"), "$VERSION_CONTROL");
        // A suffix stored here is not empty, since Apply refuses an empty one.
        Result.BackupSuffix = Suffix ? *Suffix : DefaultBackupSuffix();
    }

    // Held by reference, so the caller's vector must outlive the parser.
    const std::vector<std::string>& Arguments;
    // Index of the next unread argument, shared by Parse and TakeArgument.
    std::size_t Next = 0;
    TCommandLine Result;
    std::vector<std::string> OlderAmounts, OlderPaths;
    bool BackupAsked = false;
    // Unset and empty differ: unset means the option gave no value.
    std::optional<std::string> ControlWord, Suffix;
};

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    // Each call uses a new parser, because Result and the lists of older saves only grow and would
    // carry over into a second run.
    return TParser(arguments).Parse();
}

} // namespace moneypatch::cli
