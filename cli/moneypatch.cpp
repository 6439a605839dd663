// moneypatch [OPTION]... AMOUNT FILE: the GO command without a window, for scripts and
// batch use, with a look before writing, a backup, and narrowing by older saves.
#include "CommandLine.h"
#include "Errors.h"
#include "HelpText.h"
#include "Output.h"
#include "ProgramArguments.h"
#include "RunModes.h"
#include "StreamText.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

using namespace moneypatch::cli;

// Every way the run can end becomes an exit status with its message.
int Run(int argc, char** argv) {
    try {
        const TCommandLine commandLine = ParseCommandLine(ProgramArguments(argc, argv));
        switch (commandLine.Action) {
        case TCommandLine::TAction::ShowHelp:
            Print(HelpText);
            return ExitFound;
        case TCommandLine::TAction::ShowVersion:
            Print(VersionText);
            return ExitFound;
        case TCommandLine::TAction::Run:
            return RunCommand(commandLine);
        }
    } catch (const EUsageError& error) {
        Complain(error.what());
        WriteText(stderr, UsageHint);
    } catch (const moneypatch::Exception& error) {
        Complain(ExplainedMessage(error.Message, error.Reason));
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
    } catch (const std::exception& error) {
        Complain(std::string("unexpected failure: ") + error.what());
    } catch (...) {
        Complain("unexpected failure");
    }
    return ExitError;
}

} // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    ReportUnexpectedEndsAsErrors();
    return FinishOutput(Run(argc, argv));
}
