// Whether the file is still the one loaded: by its times where they tell, else by its bytes.
#include "ChangedSinceLoad.h"

#include "ReadHashed.h"

namespace moneypatch {

bool StillAsKnown(const TSystemFile& file, const TFileState& now, const TLoadedFile& known) {
    switch (CompareWithLoad(known, now)) {
    case TChangeVerdict::Unchanged:
        return true;
    case TChangeVerdict::OtherBytes:
        return false;
    case TChangeVerdict::ReadAgain:
        break;
    }
    const TReadResult read = ReadHashed(file, now.Size);
    return read.Outcome == TReadOutcome::Whole && read.Hash == known.Hash;
}

} // namespace moneypatch
