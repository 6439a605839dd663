// What a system's primitive answers: done, or what stood in its way, with the system's own
// words. The save's rules decide what each answer means for the save; the words the user reads
// are chosen from it in FileReasons.h.
#pragma once

#include <string>
#include <utility>

namespace moneypatch {

enum class TAnswer {
    Done,
    // Nothing is under the name.
    Missing,
    // The folder or the file system will not do it for this user: no new file, no rename over
    // the original, no owner, mode or flags a file must take on.
    Refused,
    // This kind of new file cannot do it here; another kind may.
    NotThisWay,
    // A file is under the name now; or a link, where a file was expected.
    NameTaken,
    // Another file was put under the name between its open and its lock.
    Swapped,
    ReadOnly,
    NotAFile,
    Folder,
    // Another program holds the file in a way that keeps this one out.
    Locked,
    // Neither the original nor the new file is under the name; the words say where each is.
    MovedAside,
    // Anything else the system refused; the words are its own.
    Failed,
};

struct TStatus {
    TAnswer Answer = TAnswer::Done;
    std::string Reason;

    bool Done() const { return Answer == TAnswer::Done; }
};

inline TStatus Done() {
    return {};
}
inline TStatus Answered(TAnswer answer, std::string reason = {}) {
    return {answer, std::move(reason)};
}

} // namespace moneypatch
