#include "SaveStepWindows.h"

#include <utility>

namespace moneypatch {
namespace {

BeforeReplaceStep& Step() {
    static BeforeReplaceStep step;
    return step;
}

} // namespace

void SetStepBeforeReplace(BeforeReplaceStep step) {
    Step() = std::move(step);
}

void RunStepBeforeReplace(const std::wstring& newFile) {
    if (Step())
        Step()(newFile);
}

} // namespace moneypatch
