/*
 * Works out which kind of backup is wanted and what path it gets. A control word is matched
 * against a fixed table, and the suffix comes from the environment or falls back to ".bak". For
 * numbered backups the save's folder is listed and the highest number found there is raised by
 * one. Nothing is created or reserved here, so the path is only as fresh as that listing.
 */
#include "BackupName.h"

#include "CommandLine.h"
#include "ProgramArguments.h"

#include <filesystem>
#include <system_error>

namespace moneypatch::cli {
namespace {

namespace fs = std::filesystem;

struct TControlWord {
    std::string_view Word;
    TBackupControl Control;
};

// In GNU's order, synonyms side by side, as the message lists them.
constexpr TControlWord ControlWords[] = {
    {"none", TBackupControl::None},         {"off", TBackupControl::None},
    {"simple", TBackupControl::Simple},     {"never", TBackupControl::Simple},
    {"existing", TBackupControl::Existing}, {"nil", TBackupControl::Existing},
    {"numbered", TBackupControl::Numbered}, {"t", TBackupControl::Numbered},
};

std::string ValidWords() {
    std::string list = "Valid arguments are:";
    // Steps by two, so the table must keep its synonyms in adjacent pairs and its length even.
    for (std::size_t i = 0; i < std::size(ControlWords); i += 2)
        list.append("\n  - '")
            .append(ControlWords[i].Word)
            .append("', '")
            .append(ControlWords[i + 1].Word)
            .append("'");
    return list;
}

std::string Utf8(const fs::path& path) {
    // u8string yields char8_t units, which have to be copied one by one into a plain std::string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathOf(const std::string& utf8) {
    // The char8_t string tells the path that the bytes are UTF-8; from plain chars Windows would
    // read them in the active code page.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// N of a name "BASE.~N~", N without leading zeros; 0 for any other name.
unsigned long long BackupNumber(std::string_view name, std::string_view base) {
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(".~") ||
        !name.ends_with("~"))
        return 0;
    // With base "save.dat", the name "save.dat.~12~" gives position 10 and length 13 - 8 - 3 = 2,
    // so "12". For "save.dat.~" the length wraps around to a huge value, but the text ends at
    // position 10, so digits is empty and the name is refused below.
    const std::string_view digits = name.substr(base.size() + 2, name.size() - base.size() - 3);
    // Eighteen digits fit in 64 bits, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 18 || digits[0] < '1' || digits[0] > '9')
        return 0;
    unsigned long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

// The highest number among the numbered backups of `path`; 0 when there are none. A folder
// that cannot be listed holds none that could be seen.
unsigned long long HighestBackupNumber(const fs::path& path) {
    const std::string base = Utf8(path.filename());
    // A bare file name has no parent path, and an empty path cannot be listed.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    unsigned long long highest = 0;
    std::error_code error;
    // The error_code overloads end the loop on a failure instead of throwing; the highest number
    // seen until then still counts.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const unsigned long long number = BackupNumber(Utf8(entry->path().filename()), base);
        highest = number > highest ? number : highest;
    }
    return highest;
}

} // namespace

TBackupControl BackupControlFrom(std::string_view word, std::string_view context) {
    if (word.empty())
        return TBackupControl::Existing;
    const TControlWord* found = nullptr;
    bool ambiguous = false;
    // An exact word wins at once, whatever prefixes matched before it. "ne" fits "never" alone and
    // gives Simple, while "n" fits "none" and "never", whose controls differ, and is refused as
    // ambiguous.
    for (const TControlWord& candidate : ControlWords) {
        if (candidate.Word == word)
            return candidate.Control;
        if (candidate.Word.starts_with(word)) {
            // Starts of two synonyms are no ambiguity.
            ambiguous = ambiguous || (found && found->Control != candidate.Control);
            found = found ? found : &candidate;
        }
    }
    if (found && !ambiguous)
        return found->Control;
    throw EUsageError(std::string(ambiguous ? "ambiguous" : "invalid") + " argument '" +
                      std::string(word) + "' for '" + std::string(context) + "'\n" + ValidWords());
}

std::string DefaultBackupSuffix() {
    const std::string fromEnvironment = EnvironmentVariable("SIMPLE_BACKUP_SUFFIX");
    const bool intoAnotherFolder = fromEnvironment.find('/') != std::string::npos
#ifdef _WIN32
                                   || fromEnvironment.find('\\') != std::string::npos
#endif
        ;
    return fromEnvironment.empty() || intoAnotherFolder ? ".bak" : fromEnvironment;
}

std::string BackupPath(const std::string& path, TBackupControl control, const std::string& suffix) {
    if (control == TBackupControl::Simple)
        return path + suffix;
    const unsigned long long highest = HighestBackupNumber(PathOf(path));
    if (control == TBackupControl::Existing && highest == 0)
        return path + suffix;
    // Gaps are not filled: with .~1~ and .~3~ present the next is .~4~. Numbered with none present
    // starts at .~1~.
    return path + ".~" + std::to_string(highest + 1) + "~";
}

} // namespace moneypatch::cli
