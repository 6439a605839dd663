// A test program whose library is not where the loader looks: it never starts, and the loader
// must say which library it missed.
extern "C" __declspec(dllimport) int MissingOnPurpose();

int main() {
    return MissingOnPurpose();
}
