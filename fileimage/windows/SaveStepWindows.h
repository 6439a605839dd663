// One moment of a save where the tests act as another program would: the new file is
// complete, flushed and closed, and about to replace the original.
#pragma once

#include <functional>
#include <string>

namespace moneypatch {

// Given the new file's path (\\?\ form). Empty by default; the program never sets one.
using TBeforeReplaceStep = std::function<void(const std::wstring& newFile)>;
void SetStepBeforeReplace(TBeforeReplaceStep step);
void RunStepBeforeReplace(const std::wstring& newFile);

} // namespace moneypatch
