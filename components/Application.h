// The application object: start-up, the event loop, the title message boxes carry, and the
// default display of errors that escape an event handler.
#pragma once

#include "Dialogs.h"
#include "Form.h"

#include <functional>
#include <memory>
#include <string>

namespace components {

class TApplication {
public:
    TApplication();
    ~TApplication();

    // Prepares the toolkit; call once, before creating any form.
    void Initialize();
    // Creates a form; the first one created becomes the main window.
    template <typename T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        AdoptForm(std::move(form));
    }
    // Shows the main window and runs the event loop until it is closed; then finalises.
    void Run();
    // Destroys the forms and shuts the toolkit down, while the program is still whole
    // (not at exit, when the toolkit's own globals may already be gone).
    void Finalize();

    // Taken from the program file's name, as Windows programs of this kind do.
    const std::string& Title() const { return ApplicationTitle; }

    // Runs an event handler; an error it raises is shown by ShowException, never passed on
    // into the toolkit's event loop.
    void HandleEvent(const std::function<void()>& handler);
    // The default error display: the message (with a closing "." where it needs one) in a
    // box captioned with the title, with an error icon and an OK button; the reason, where
    // the error gives one, on a line of its own under it.
    void ShowException(const std::string& message, const std::string& reason = {});

    TModalWindows& ModalWindows();
    // Replaces the modal windows, for tests that script them.
    void SetModalWindows(std::unique_ptr<TModalWindows> windows);

    TForm* MainForm() const { return Forms.empty() ? nullptr : Forms.front().get(); }
    // Destroys every form; tests use it to start afresh.
    void DestroyForms();

    // The toolkit's own state: each toolkit's code derives its own, which starts the toolkit
    // when it is made and shuts it down when it goes.
    struct TToolkit {
        virtual ~TToolkit() = default;
    };

private:
    // Not AddForm: windows.h turns that name into AddFormW wherever it comes first.
    void AdoptForm(std::unique_ptr<TForm> form);
    // What each toolkit's code gives: its start, once the title is known, and its event loop.
    std::unique_ptr<TToolkit> StartToolkit() const;
    void RunEventLoop();

    std::unique_ptr<TToolkit> Toolkit;
    std::string ApplicationTitle;
    std::unique_ptr<TModalWindows> Modal;
    std::vector<std::unique_ptr<TForm>> Forms;
};

// The one application object of the program.
extern TApplication* const Application;

} // namespace components
