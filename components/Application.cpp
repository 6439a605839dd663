#include "Application.h"

#include "Errors.h"

namespace components {

namespace {
TApplication TheApplication;
}
TApplication* const Application = &TheApplication;

void TApplication::HandleEvent(const std::function<void()>& handler) {
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unexpected error");
    }
}

void TApplication::ShowException(const std::string& message) {
    ModalWindows().ShowMessageBox(Title(), moneypatch::DisplayedMessage(message),
                                  TMessageIcon::Error);
}

TModalWindows& TApplication::ModalWindows() {
    if (!Modal)
        Modal = MakeNativeModalWindows();
    return *Modal;
}

void TApplication::SetModalWindows(std::unique_ptr<TModalWindows> windows) {
    Modal = std::move(windows);
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    Forms.push_back(std::move(form));
}

void TApplication::DestroyForms() {
    while (!Forms.empty())
        Forms.pop_back();
}

void TApplication::Run() {
    if (MainForm() != nullptr) {
        MainForm()->Show();
        RunEventLoop();
    }
    Finalize();
}

void TApplication::Finalize() {
    DestroyForms();
    Modal.reset();
    ShutdownToolkit();
}

} // namespace components
