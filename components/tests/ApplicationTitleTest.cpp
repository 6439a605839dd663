#include "ApplicationTitle.h"

#include <gtest/gtest.h>

using components::TitleFromProgramPath;

TEST(TitleFromProgramPath, TakesTheFileNameUpToItsFirstDotInTitleCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/player/bin/Bramblecourt", "Bramblecourt"},
        {"C:\\Games\\Tools\\Bramblecourt.exe", "Bramblecourt"},
        {"C:\\Games\\BRAMBLECOURT.EXE", "Bramblecourt"},
        {"bramblecourt", "bramblecourt"},
        {"C:\\a.b\\Money.Patch.exe", "Money"},
        {"/opt/my tools/Save-EDIT2", "Save-edit2"},
        {"D:/mixed\\Path/PROJECT1.EXE", "Project1"},
        {"\\\\server\\share\\X.exe", "X"},
        {"C:\\dir\\.hidden.exe", ""},
        {"", ""},
        // Letters beyond ASCII, in the rest of the name and as its first letter.
        {"C:\\Spiele\\SPIELSTÄNDE.exe", "Spielstände"},
        {"/home/léa/jeux/ÉTÉ.CHAUD.bin", "Été"},
        {"D:\\Ørsted/ÆØÅ.EXE", "Æøå"},
        {"/usr/games/ΑΘΗΝΑ", "Αθηνα"},
        {"C:/Игры\\МОСКВА.exe", "Москва"},
        {"/x/ÑANDÚ.v2", "Ñandú"},
        {"/x/ÄÖÜ", "Äöü"},
        {"/x/Ä", "Ä"},
        // A first character outside the 16-bit range stays whole (no case of its own).
        {"/x/\xF0\x9D\x94\xB8"
         "BC.exe",
         "\xF0\x9D\x94\xB8"
         "bc"},
        // Letters without case, and digits and signs, stay as they are.
        {"C:\\ゲーム\\セーブ.exe", "セーブ"},
        {"/x/SAVE_2-ÜBER(1)", "Save_2-über(1)"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(TitleFromProgramPath(path), title) << path;
}
