// Where the backup goes, chosen as GNU cp and mv choose theirs: --backup[=CONTROL],
// VERSION_CONTROL, --suffix and SIMPLE_BACKUP_SUFFIX.
#pragma once

#include <string>
#include <string_view>

namespace moneypatch::cli {

enum class TBackupControl {
    None,     // none, off: no backup, even with --backup
    Numbered, // numbered, t: FILE.~1~, FILE.~2~, ...
    Existing, // existing, nil: numbered where numbered backups exist already, else simple
    Simple,   // simple, never: FILE + suffix, replacing the last one
};

// Reads a CONTROL word, or an unambiguous start of one, as GNU's argmatch does. `context`
// names where it came from in the message ("backup type", "$VERSION_CONTROL"). An empty
// word is the default, Existing. Raises EUsageError listing the valid words.
TBackupControl BackupControlFrom(std::string_view word, std::string_view context);

// The suffix of a simple backup when --suffix names none: SIMPLE_BACKUP_SUFFIX, unless it
// is empty or would lead into another folder, else ".bak".
std::string DefaultBackupSuffix();

// The backup's path for the save at `path` (UTF-8). Numbered backups take the number one
// above the highest that the save's folder holds; Existing looks there for any at all.
// `control` is not None.
std::string BackupPath(const std::string& path, TBackupControl control, const std::string& suffix);

} // namespace moneypatch::cli
