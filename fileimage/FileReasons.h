// Why a load, a save or a backup was refused: the one room of the reasons the command adds to
// the window's messages, the same on every system, and the system's own words where it gave them.
#pragma once

#include "SystemStatus.h"

#include <string>
#include <string_view>

namespace moneypatch {

inline constexpr std::string_view SReasonReadOnly = "the file is read-only";
inline constexpr std::string_view SReasonNotAFile = "not an ordinary file";
// The words Linux has for it; Windows says only that access is denied.
inline constexpr std::string_view SReasonFolder = "Is a directory";
inline constexpr std::string_view SReasonLocked = "another program is using it";
inline constexpr std::string_view SReasonChanged = "another program changed it since it was loaded";
inline constexpr std::string_view SReasonGone = "it was deleted or renamed since it was loaded";
// An image whose last save could not be read back knows no file it could prove its bytes by.
inline constexpr std::string_view SReasonNotReadBack =
    "the file its last save wrote could not be read back";
inline constexpr std::string_view SReasonResized = "its size changed while it was read";
inline constexpr std::string_view SReasonNewName = "something else took its name meanwhile";
inline constexpr std::string_view SReasonBackupBeside =
    "a backup must be a file of its own beside the save";

// The words for what a system answered.
inline std::string ReasonFor(const TStatus& status) {
    switch (status.Answer) {
    case TAnswer::ReadOnly:
        return std::string(SReasonReadOnly);
    case TAnswer::NotAFile:
        return std::string(SReasonNotAFile);
    case TAnswer::Folder:
        return std::string(SReasonFolder);
    case TAnswer::Locked:
        return std::string(SReasonLocked);
    case TAnswer::Swapped:
        return std::string(SReasonChanged);
    case TAnswer::NameTaken:
        return std::string(SReasonNewName);
    default:
        return status.Reason;
    }
}

} // namespace moneypatch
