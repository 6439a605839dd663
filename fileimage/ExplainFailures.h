// What a failed load or save says beyond its message, in the command and under the window's
// error box alike: why, in the system's words, and what became of the save.
#pragma once

#include <functional>
#include <string>

namespace moneypatch {

enum class TFileStep { Load, Save };

// Runs `step`, the load or the save of `path`. An error it raises goes on with its reason in
// full: the file's name where the message does not give it, and after a failed save that the
// save was not changed, or, should a write into it have been left half done, that it may be
// partly written and where the backup is (`backupPath`, empty when none was made).
void ExplainFailures(TFileStep kind, const std::string& path, const std::string& backupPath,
                     const std::function<void()>& step);

} // namespace moneypatch
