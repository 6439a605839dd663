// The application object on Qt.
#include "Application.h"
#include "ApplicationTitle.h"
#include "QtText.h"

#include <QApplication>
#include <QIcon>

namespace components {

struct TApplication::TToolkit {
    // QApplication keeps references to these for its whole life. The program reads no
    // arguments; the toolkit's own settings come from its environment variables.
    int ArgumentCount = 1;
    std::string ProgramName;
    char* Arguments[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> Application;
};

TApplication::TApplication() = default;

TApplication::~TApplication() {
    Finalize();
}

void TApplication::Initialize() {
    if (Toolkit)
        return;
    Toolkit = std::make_unique<TToolkit>();
    Toolkit->ProgramName = ProgramPath();
    Toolkit->Arguments[0] = Toolkit->ProgramName.data();
    Toolkit->Application =
        std::make_unique<QApplication>(Toolkit->ArgumentCount, Toolkit->Arguments);
    ApplicationTitle = TitleFromProgramPath(Toolkit->ProgramName);
    QApplication::setApplicationName(FromUtf8(ApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
}

void TApplication::RunEventLoop() {
    QApplication::exec();
}

void TApplication::ShutdownToolkit() {
    Toolkit.reset();
}

} // namespace components
