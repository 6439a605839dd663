#include "ApplicationTitle.h"

#include <gtest/gtest.h>

using components::TitleFromProgramPath;

TEST(TitleFromProgramPath, TakesTheFileNameUpToItsFirstDotInTitleCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"/work/build/bin/Bramblecourt", "Bramblecourt"},
        {"C:\\Games\\Tools\\Bramblecourt.exe", "Bramblecourt"},
        {"C:\\Games\\BRAMBLECOURT.EXE", "Bramblecourt"},
        {"bramblecourt", "bramblecourt"},
        {"C:\\a.b\\Money.Patch.exe", "Money"},
        {"/opt/my tools/Save-EDIT2", "Save-edit2"},
        {"D:/mixed\\Path/PROJECT1.EXE", "Project1"},
        {"\\\\server\\share\\X.exe", "X"},
        {"C:\\dir\\.hidden.exe", ""},
        {"", ""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(TitleFromProgramPath(path), title) << path;
}
