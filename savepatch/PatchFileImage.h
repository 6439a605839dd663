// The money patch over a file's bytes as loaded into an image.
#pragma once

#include "FileImage.h"
#include "PatchMoney.h"

namespace moneypatch {

// PatchMoney over the whole image, changed in place.
inline bool PatchMoney(TFileImage& image, std::int32_t amount) {
    return PatchMoney(image.Bytes(), amount);
}

} // namespace moneypatch
