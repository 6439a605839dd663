// What the command line asks for, read the way GNU tools read theirs.
#pragma once

#include "BackupName.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace moneypatch::cli {

// An older copy of the save, as named on the command line (--was OLD --in OLD_FILE).
struct TOlderSaveArgument {
    std::string AmountText;
    std::string Path;
};

struct TCommandLine {
    enum class TAction { Run, ShowHelp, ShowVersion };
    TAction Action = TAction::Run;

    bool DryRun = false;
    bool Verbose = false;
    bool Quiet = false;
    // None unless a backup was asked for and VERSION_CONTROL or CONTROL allows one.
    TBackupControl Backup = TBackupControl::None;
    std::string BackupSuffix = ".bak";
    // --all: change every place, however many there are.
    bool All = false;
    // --to: written instead of 99999999.
    std::optional<std::string> ValueText;
    std::vector<TOlderSaveArgument> OlderSaves;

    std::string AmountText;
    std::string Path;
};

// A command line that cannot be run; the message says what is wrong with it.
class EUsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options may stand before, between or after the operands; "--" ends them. An argument
// that starts with "-" and a digit is an operand (a negative amount), as is a lone "-".
// --help and --version win over everything after them; on Windows a lone "/?" is --help.
// The backup's kind and suffix also read VERSION_CONTROL and SIMPLE_BACKUP_SUFFIX, as GNU
// tools do. Raises EUsageError.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

} // namespace moneypatch::cli
