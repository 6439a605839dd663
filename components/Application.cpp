// The application object's shared half: start-up and shutdown around the toolkit's own, the
// forms, and the display of errors that escape an event handler.
#include "Application.h"
#include "ApplicationTitle.h"

#include "Errors.h"

namespace components {

namespace {
TApplication TheApplication;

// The reason in the command's words, as a sentence of its own: "The file is read-only; the save
// was not changed."
std::string ReasonLine(std::string reason) {
    if (reason.empty())
        return reason;
    if (reason.front() >= 'a' && reason.front() <= 'z')
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    return moneypatch::DisplayedMessage(reason);
}
} // namespace
TApplication* const Application = &TheApplication;

TApplication::TApplication() = default;

TApplication::~TApplication() {
    Finalize();
}

void TApplication::Initialize() {
    if (Toolkit)
        return;
    ApplicationTitle = TitleFromProgramPath(ProgramPath());
    Toolkit = StartToolkit();
}

void TApplication::HandleEvent(const std::function<void()>& handler) {
    if (!handler)
        return;
    try {
        handler();
    } catch (const moneypatch::Exception& error) {
        ShowException(error.Message, error.Reason);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unexpected error");
    }
}

void TApplication::ShowException(const std::string& message, const std::string& reason) {
    ModalWindows().ShowMessageBox(Title(), moneypatch::DisplayedMessage(message),
                                  TMessageIcon::Error, ReasonLine(reason));
}

TModalWindows& TApplication::ModalWindows() {
    if (!Modal)
        Modal = MakeNativeModalWindows();
    return *Modal;
}

void TApplication::SetModalWindows(std::unique_ptr<TModalWindows> windows) {
    Modal = std::move(windows);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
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
    Toolkit.reset();
}

} // namespace components
