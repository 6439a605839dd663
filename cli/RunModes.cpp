#include "RunModes.h"

#include "AbsentAmount.h"
#include "AmountArgument.h"
#include "AmountHints.h"
#include "Backup.h"
#include "Errors.h"
#include "ExplainFailures.h"
#include "FileImage.h"
#include "MoneyPlaces.h"
#include "Output.h"
#include "ParseMoneyAmount.h"
#include "PatchFileImage.h"
#include "PlacesLine.h"
#include "RecoverCutOffSave.h"

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moneypatch::cli {
namespace {

constexpr std::string_view SFound =
    "Operation was a succes! Enjoy all the money given to you :-)\n";
constexpr std::string_view SNotPresent =
    "The amount of money you specified is NOT present in the file!\n";
constexpr std::string_view SNoneSurvived =
    "The amount of money you specified is in the file, but at no place where every older "
    "save held its old amount.\n";

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

void Tell(const TCommandLine& commandLine, std::string_view message) {
    if (!commandLine.Quiet)
        Print(message);
}

// Only a run that will change the save's bytes makes a backup: a second run over a patched
// save must not put the patched bytes in place of the only copy of the original. Replacing
// the amount with itself changes nothing, however many places hold it.
// Returns the backup's path, empty when none was made.
std::string KeepBackup(const TCommandLine& commandLine, const TFileImage& image,
                       std::int32_t amount, std::int32_t value,
                       std::span<const TOlderSource> olderSaves) {
    if (commandLine.Backup == TBackupControl::None || amount == value ||
        !WouldReplace(TImageSource(image), amount, olderSaves))
        return {};
    std::string backup = BackupPath(commandLine.Path, commandLine.Backup, commandLine.BackupSuffix);
    WriteBackup(commandLine.Path, backup, image);
    return backup;
}

// A save an earlier run's write left cut off is put back before anything else reads it.
void PutBackCutOffSave(const std::string& path) {
    const std::optional<TRecoveryNote> note = RecoverCutOffSave(path);
    if (!note)
        return;
    Complain(note->PutBack ? path + ": " + note->Message : note->Message + "; " + note->Reason);
}

// `role` says what the file is to the run when it is not the save itself.
void Load(TFileImage& image, const std::string& path, std::string_view role = {}) {
    try {
        ExplainFailures(TFileStep::Load, path, {}, [&] { image.LoadFromFile(path); });
    } catch (Exception& error) {
        if (!role.empty())
            error.Reason =
                error.Reason.empty() ? std::string(role) : error.Reason + "; " + std::string(role);
        throw;
    }
}

// An amount of the command line. `role` names the option it was given to, for an error to
// say; empty for the AMOUNT operand. Hexadecimal that reads as a decimal number too ("$500")
// is said to be so, unless the run is quiet.
std::int32_t ReadAmount(const TCommandLine& commandLine, const std::string& text,
                        std::string_view role = {}) {
    std::int32_t amount = 0;
    try {
        amount = ParseAmountArgument(text);
    } catch (EConvertError& error) {
        const std::string hint = MoneyAmountOutOfRange(text) ? std::string() : AmountHint(text);
        if (!role.empty())
            error.Reason = hint.empty() ? std::string(role) : std::string(role) + "; " + hint;
        else if (!MoneyAmountOutOfRange(text) && IsMoneyAmount(commandLine.Path))
            error.Reason = "the amount comes first, then the file";
        else
            error.Reason = hint;
        throw;
    }
    if (HexadecimalLooksDecimal(text) && !commandLine.Quiet)
        Complain(Quoted(text) + " is hexadecimal: the amount " + std::to_string(amount) +
                 " in decimal");
    return amount;
}

// A run that would write over the amount in more places than money takes changes nothing
// unless it was asked to (--all), or older saves narrowed the places down to the money. A
// dry run only looks, and lists them.
void RefuseTooManyPlaces(const TCommandLine& commandLine, const TFileImage& image,
                         std::int32_t amount, std::int32_t value,
                         std::span<const TOlderSource> olderSaves = {}) {
    if (commandLine.All || commandLine.DryRun || NarrowsToTheMoney(amount, olderSaves))
        return;
    const std::optional<std::size_t> places =
        TooManyPlaces(TImageSource(image), amount, value, olderSaves);
    if (!places)
        return;
    std::string reason =
        olderSaves.empty()
            ? "-n lists them, --was OLD --in OLD_FILE narrows them down to the money, --all "
              "changes them all anyway"
            : "every --was is AMOUNT itself, which keeps the places that did not change, not the "
              "money: give --was the amount the copy held then, or --all to change them anyway";
#ifndef _WIN32
    // "$500" unquoted: the shell reads "$5" as an empty parameter and leaves "00".
    const std::string_view text = commandLine.AmountText;
    if (text.size() > 1 && text.find_first_not_of('0') == std::string_view::npos)
        reason += "; an unquoted $ in a shell takes the digit after it: quote the amount, as in "
                  "'$500'";
#endif
    throw Exception(std::to_string(amount) + " is in " + std::to_string(*places) + " places of " +
                        commandLine.Path +
                        "; money is usually in one or two, and the others may be counts or "
                        "prices: the save was not changed",
                    reason);
}

// Why the amount may not be there, from what the save shows.
void TellWhyNotPresent(const TCommandLine& commandLine, const TFileImage& image,
                       std::int32_t amount) {
    if (commandLine.Quiet)
        return;
    if (const std::string why = WhyNotPresent(TImageSource(image), amount); !why.empty())
        Complain(why);
}

void Save(const TFileImage& image, const std::string& path, const std::string& backup) {
    ExplainFailures(TFileStep::Save, path, backup, [&] { image.SaveToFile(path); });
}

// "0x0000a3f0 41968"
std::string OffsetLine(std::size_t offset) {
    char hex[24], decimal[24];
    const char* hexEnd = std::to_chars(hex, hex + sizeof hex, offset, 16).ptr;
    const char* decimalEnd = std::to_chars(decimal, decimal + sizeof decimal, offset).ptr;
    const auto hexDigits = static_cast<std::size_t>(hexEnd - hex);
    std::string line = "0x";
    line.append(hexDigits < 8 ? 8 - hexDigits : 0, '0');
    line.append(hex, hexDigits).append(" ");
    line.append(decimal, static_cast<std::size_t>(decimalEnd - decimal)).append("\n");
    return line;
}

// "500 ($1F4)": an amount in both the ways it may be written.
std::string BothForms(std::int32_t amount) {
    char hex[16];
    const char* end =
        std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(amount), 16).ptr;
    std::string upper(hex, static_cast<std::size_t>(end - hex));
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    return std::to_string(amount) + " ($" + upper + ")";
}

// The line a list starts with: what is searched for, and what is written where --to says.
std::string AmountLine(std::int32_t amount, std::optional<std::int32_t> value) {
    std::string line = "Searching for " + BothForms(amount);
    if (value)
        line += ", to write " + BothForms(*value);
    return line + ":\n";
}

// "3 places would be replaced." before a dry run's end, "3 places were replaced." after a save.
std::string CountLine(std::size_t count, bool saved) {
    return PlacesLine(count, "replaced", saved ? TPlacesTense::Done : TPlacesTense::Planned) + "\n";
}

// The GO command's own path, exactly: every copy replaced, the file saved found or not.
int RunPlain(const TCommandLine& commandLine) {
    const std::int32_t amount = ReadAmount(commandLine, commandLine.AmountText);
    TFileImage image;
    PutBackCutOffSave(commandLine.Path);
    Load(image, commandLine.Path);
    RefuseTooManyPlaces(commandLine, image, amount, ReplacementMoney);
    const std::string backup = KeepBackup(commandLine, image, amount, ReplacementMoney, {});
    const bool found = PatchMoney(image, amount);
    Save(image, commandLine.Path, backup);
    Tell(commandLine, found ? SFound : SNotPresent);
    if (!found)
        TellWhyNotPresent(commandLine, image, amount);
    return found ? ExitFound : ExitNotFound;
}

// The same pass, with the offsets reported, the older saves' condition on each one, or
// another value written.
int RunListedOrNarrowed(const TCommandLine& commandLine) {
    // Every amount is checked before any file is touched.
    const std::int32_t amount = ReadAmount(commandLine, commandLine.AmountText);
    const std::int32_t value =
        commandLine.ValueText ? ReadAmount(commandLine, *commandLine.ValueText, "given to --to")
                              : ReplacementMoney;
    std::vector<std::int32_t> olderAmounts;
    for (const TOlderSaveArgument& older : commandLine.OlderSaves)
        olderAmounts.push_back(ReadAmount(commandLine, older.AmountText, "given to --was"));

    TFileImage image;
    PutBackCutOffSave(commandLine.Path);
    Load(image, commandLine.Path);
    std::vector<TFileImage> olderImages(commandLine.OlderSaves.size());
    std::vector<TImageSource> olderSources;
    std::vector<TOlderSource> olderSaves;
    for (std::size_t i = 0; i < olderImages.size(); ++i)
        Load(olderImages[i], commandLine.OlderSaves[i].Path, "the older copy given to --in");
    for (std::size_t i = 0; i < olderImages.size(); ++i)
        olderSources.emplace_back(olderImages[i]);
    for (std::size_t i = 0; i < olderImages.size(); ++i)
        olderSaves.push_back({&olderSources[i], olderAmounts[i]});

    RefuseTooManyPlaces(commandLine, image, amount, value, olderSaves);
    std::string backup;
    if (!commandLine.DryRun)
        backup = KeepBackup(commandLine, image, amount, value, olderSaves);
    // Only a run that prints them needs the offsets: on a save full of the amount the list is
    // as large as the save. A dry run prints each as it is found, and keeps none; a run that
    // saves prints them once the save is done.
    const bool listed = (commandLine.DryRun || commandLine.Verbose) && !commandLine.Quiet;
    const bool printedAsFound = listed && commandLine.DryRun;
    const TOffsetBatches printBatch = [](std::span<const std::uint32_t> offsets) {
        for (std::size_t offset : offsets)
            Print(OffsetLine(offset));
    };
    if (listed)
        Print(AmountLine(amount, commandLine.ValueText ? std::optional(value) : std::nullopt));
    std::vector<std::uint32_t> replacedOffsets;
    TPatchReport report = PatchImage(
        image, amount, olderSaves,
        [&](std::span<const std::uint32_t> batch) {
            if (printedAsFound)
                printBatch(batch);
            else if (listed)
                replacedOffsets.insert(replacedOffsets.end(), batch.begin(), batch.end());
            return true;
        },
        value);
    report.ReplacedOffsets = std::move(replacedOffsets);
    if (!commandLine.DryRun)
        Save(image, commandLine.Path, backup);

    const std::size_t replaced = report.ReplacedCount;
    if (replaced == 0) {
        const bool noneSurvived = report.AmountPresent && !olderSaves.empty();
        Tell(commandLine, noneSurvived ? SNoneSurvived : SNotPresent);
        if (!noneSurvived)
            TellWhyNotPresent(commandLine, image, amount);
        return ExitNotFound;
    }
    if (listed) {
        printBatch(report.ReplacedOffsets);
        Print(CountLine(replaced, !commandLine.DryRun));
        if (commandLine.DryRun && !NarrowsToTheMoney(amount, olderSaves) && !commandLine.All &&
            amount != value && replaced > MostMoneyPlaces)
            Complain("money is usually in one or two places: without -n this run changes "
                     "nothing, unless --all or --was and --in are given");
    } else if (!commandLine.DryRun) {
        Tell(commandLine, SFound);
    }
    return ExitFound;
}

} // namespace

int RunCommand(const TCommandLine& commandLine) {
    if (commandLine.DryRun || commandLine.Verbose || commandLine.ValueText ||
        !commandLine.OlderSaves.empty())
        return RunListedOrNarrowed(commandLine);
    return RunPlain(commandLine);
}

} // namespace moneypatch::cli
