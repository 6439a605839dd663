// Start-up: the application, its main window, the event loop.
#include "Application.h"
#include "Unit1.h"

#ifdef _WIN32
#include <windows.h>
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
#else
int main()
#endif
{
    using components::Application;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
