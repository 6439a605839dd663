/*
 * Keeps one callback in a function-local static that both functions share; setting replaces it,
 * and an empty one is skipped.
 */
#include "SaveStepWindows.h"

#include <utility>

namespace moneypatch {
namespace {

TBeforeReplaceStep& Step() {
    static TBeforeReplaceStep step;
    return step;
}

} // namespace

void SetStepBeforeReplace(TBeforeReplaceStep step) {
    Step() = std::move(step);
}

void RunStepBeforeReplace(const std::wstring& newFile) {
    if (Step())
        Step()(newFile);
}

} // namespace moneypatch
