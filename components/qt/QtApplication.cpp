// The application object's Qt half: the QApplication, named and given the icon, and its
// event loop.
#include "Application.h"
#include "ApplicationTitle.h"
#include "QtText.h"

#include <QApplication>
#include <QIcon>

namespace components {

namespace {

struct TQtToolkit final : TApplication::TToolkit {
    explicit TQtToolkit(const std::string& title) : ProgramName(ProgramPath()) {
        Arguments[0] = ProgramName.data();
        Application = std::make_unique<QApplication>(ArgumentCount, Arguments);
        QApplication::setApplicationName(FromUtf8(title));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    }

    // QApplication keeps references to these for its whole life. The program reads no
    // arguments; the toolkit's own settings come from its environment variables.
    int ArgumentCount = 1;
    std::string ProgramName;
    char* Arguments[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> Application;
};

} // namespace

std::unique_ptr<TApplication::TToolkit> TApplication::StartToolkit() const {
    return std::make_unique<TQtToolkit>(Title());
}

void TApplication::RunEventLoop() {
    QApplication::exec();
}

} // namespace components
