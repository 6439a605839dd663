// Runs the window tests inside the real application object.
#include "Application.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifndef _WIN32
    // No display is needed: unless told otherwise, Qt draws into memory.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    testing::InitGoogleTest(&argc, argv);
    components::Application->Initialize();
    int result = RUN_ALL_TESTS();
    components::Application->Finalize();
    return result;
}
