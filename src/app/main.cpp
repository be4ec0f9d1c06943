/*
 * Parses the command line before any application object exists. Help, version or error text is
 * printed and the process exits when asked; otherwise the application is created and the reader
 * runs.
 */
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Startup.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ReaderCommandLine commandLine = parseReaderCommandLine(arguments);
    // Any action but Run ends here, and only Error output goes to stderr.
    if (commandLine.action != ReaderCommandLine::Action::Run) {
        const bool failed = commandLine.action == ReaderCommandLine::Action::Error;
        std::fprintf(failed ? stderr : stdout, "%s\n", commandLine.text.toLocal8Bit().constData());
        return commandLine.exitCode;
    }
    Application app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELK_VERSION));
    return runReader(app, {}, commandLine.installation);
}
