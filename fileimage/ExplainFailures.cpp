// The reasons a failed load or save goes on with: the file, and what became of the save.
#include "ExplainFailures.h"

#include "Errors.h"

namespace moneypatch {

void ExplainFailures(TFileStep kind, const std::string& path, const std::string& backupPath,
                     const std::function<void()>& step) {
    try {
        step();
    } catch (Exception& error) {
        std::string reason = error.Reason;
        // "Stream write error" names no file: the reason does.
        const bool named = !error.NamedFile.empty() && error.NamedFile == path;
        if (!named && !reason.empty())
            reason = path + ": " + reason;
        if (kind == TFileStep::Save) {
            std::string outcome = "the save was not changed";
            if (error.SaveMovedAside)
                outcome = "the save was not changed, but it is no longer under its name";
            if (error.SavePartlyWritten)
                outcome = backupPath.empty()
                              ? "the save may be partly written, and no backup was made"
                              : "the save may be partly written; the backup is " + backupPath;
            reason = reason.empty() ? (named ? outcome : path + ": " + outcome)
                                    : reason + "; " + outcome;
        }
        error.Reason = reason;
        throw;
    }
}

} // namespace moneypatch
