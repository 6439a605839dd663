// The command says more than the window about a failed load or save: why, in the system's
// words, and what became of the save.
#pragma once

#include <functional>
#include <string>

namespace moneypatch::cli {

enum class TFileStep { Load, Save };

// Runs `step`, the load or the save of `path`. An error it raises goes on with its reason in
// full: the file's name where the message does not give it, and after a failed save that the
// save was not changed, or, should a write into it have been left half done, that it may be
// partly written and where the backup is (`backupPath`, empty when none was made).
void ExplainFailures(TFileStep kind, const std::string& path, const std::string& backupPath,
                     const std::function<void()>& step);

// The line the command prints for an error: the message as the window shows it, then the
// reason in brackets when there is one.
std::string ExplainedMessage(const std::string& message, const std::string& reason);

} // namespace moneypatch::cli
