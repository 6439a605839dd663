// Whether a save may go ahead over the file an image was loaded from: nothing holds the file
// between the load and the save, so another program may have saved it meanwhile, and writing
// now would undo its save while reporting success.
#pragma once

#include "LoadedFile.h"
#include "SystemFile.h"

namespace moneypatch {

// Whether `file`, found now in state `now`, still holds what `known` says it held: the bytes
// the image was loaded from, or those it saved there last, compared by their fingerprint.
// Reads the file again only when the times cannot tell.
bool StillAsKnown(const TSystemFile& file, const TFileState& now, const TLoadedFile& known);

} // namespace moneypatch
