// The library MissingLibrary.cpp needs, built away from the programs.
extern "C" __declspec(dllexport) int MissingOnPurpose() {
    return 0;
}
