// The next run's part of a write into a save that a power cut or a crash stopped halfway: the
// save put back as it was before, from the write's journal.
#pragma once

#include <optional>
#include <string>

namespace moneypatch {

// "An earlier save of this file was cut off; it was put back as it was before."
extern const char* const SCutOffSavePutBack;

struct TRecoveryNote {
    // Whether the save was put back.
    bool PutBack = false;
    // What the window's box and the command's line say.
    std::string Message;
    // What goes under it: the save put back, or where the journal is kept.
    std::string Reason;
};

// Looks for the journal of an earlier write into the save at `path`; where the write was cut
// off and the file is otherwise as the journal describes it, puts every run back as it was
// and removes the journal. A journal that is not whole (the write never began) or whose write
// was finished goes quietly; one whose file changed otherwise since is left, and the note
// says where it is and why. Nothing when there was nothing to tell.
std::optional<TRecoveryNote> RecoverCutOffSave(const std::string& path);

} // namespace moneypatch
