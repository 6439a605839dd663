// An image's bytes for the tests: read whole, and changed by the money patch over them.
#pragma once

#include "FileImage.h"
#include "TempFolder.h"

#include <cstdint>

namespace moneypatch::testing {

// All the bytes the image holds, its changes over the file's.
Bytes ImageBytes(const TFileImage& image);

// PatchMoney over the image's bytes, each changed run put into the image: whether anything was
// replaced.
bool PatchImageBytes(TFileImage& image, std::int32_t amount);

} // namespace moneypatch::testing
