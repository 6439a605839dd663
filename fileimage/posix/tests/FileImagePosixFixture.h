// The folder and the sample save the Linux file tests share.
#pragma once

#include "ImageBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace moneypatch::testing {

class FileImagePosixTest : public ::testing::Test {
protected:
    // A file that holds the amount 500 once.
    std::string SaveWith500(const std::string& name = "save.dat") {
        const std::string path = Folder.File(name);
        Bytes bytes = PatternBytes(1000);
        bytes[10] = 0xF4, bytes[11] = 0x01, bytes[12] = 0, bytes[13] = 0;
        WriteBytes(path, bytes);
        return path;
    }

    TempFolder Folder;
};

} // namespace moneypatch::testing
