#include "RunModes.h"

#include "Backup.h"
#include "FileImage.h"
#include "Output.h"
#include "ParseMoneyAmount.h"
#include "PatchFileImage.h"

#include <charconv>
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

void Tell(const TCommandLine& commandLine, std::string_view message) {
    if (!commandLine.Quiet)
        Print(message);
}

void KeepBackup(const TCommandLine& commandLine, const TFileImage& image) {
    if (commandLine.Backup)
        WriteBackup(commandLine.Path, commandLine.Path + commandLine.BackupSuffix, image.Bytes());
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

std::string CountLine(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " place" : " places") + " would be replaced.\n";
}

// The GO command's own path, exactly: every copy replaced, the file saved found or not.
int RunPlain(const TCommandLine& commandLine) {
    const std::int32_t amount = ParseMoneyAmount(commandLine.AmountText);
    TFileImage image;
    image.LoadFromFile(commandLine.Path);
    KeepBackup(commandLine, image);
    const bool found = PatchMoney(image, amount);
    image.SaveToFile(commandLine.Path);
    Tell(commandLine, found ? SFound : SNotPresent);
    return found ? ExitFound : ExitNotFound;
}

// The same pass, with the offsets reported and the older saves' condition on each one.
int RunListedOrNarrowed(const TCommandLine& commandLine) {
    // Every amount is checked before any file is touched.
    const std::int32_t amount = ParseMoneyAmount(commandLine.AmountText);
    std::vector<std::int32_t> olderAmounts;
    for (const TOlderSaveArgument& older : commandLine.OlderSaves)
        olderAmounts.push_back(ParseMoneyAmount(older.AmountText));

    TFileImage image;
    image.LoadFromFile(commandLine.Path);
    std::vector<TFileImage> olderImages(commandLine.OlderSaves.size());
    std::vector<TOlderSave> olderSaves;
    for (std::size_t i = 0; i < olderImages.size(); ++i) {
        olderImages[i].LoadFromFile(commandLine.OlderSaves[i].Path);
        olderSaves.push_back({olderImages[i].Bytes(), olderAmounts[i]});
    }

    if (!commandLine.DryRun)
        KeepBackup(commandLine, image);
    // Only a dry run that prints them needs the offsets kept: on a save full of the amount
    // the list is as large as the save.
    const bool listed = commandLine.DryRun && !commandLine.Quiet;
    const TPatchReport report = PatchMoneyNarrowed(image.Bytes(), amount, olderSaves,
                                                   listed ? TOffsets::Listed : TOffsets::Counted);
    if (!commandLine.DryRun)
        image.SaveToFile(commandLine.Path);

    const std::size_t replaced = report.ReplacedCount;
    if (replaced == 0) {
        Tell(commandLine,
             report.AmountPresent && !olderSaves.empty() ? SNoneSurvived : SNotPresent);
        return ExitNotFound;
    }
    if (commandLine.DryRun) {
        for (std::size_t offset : report.ReplacedOffsets)
            Print(OffsetLine(offset));
        Tell(commandLine, CountLine(replaced));
    } else {
        Tell(commandLine, SFound);
    }
    return ExitFound;
}

} // namespace

int RunCommand(const TCommandLine& commandLine) {
    if (commandLine.DryRun || !commandLine.OlderSaves.empty())
        return RunListedOrNarrowed(commandLine);
    return RunPlain(commandLine);
}

} // namespace moneypatch::cli
