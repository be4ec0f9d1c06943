// The reader's command line: `pelk [--installation FOLDER | FOLDER]`,
// --help and --version. Read before the application object exists, so that
// --help and a mistyped option need no display.
#pragma once

#include <QString>
#include <QStringList>

struct ReaderCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString installation; // the folder named, empty when none
    QString text;         // what Help, Version and Error print
    int exitCode = 0;     // of Help, Version (0) and Error (2)
};

// arguments as argv gives them, the program first.
ReaderCommandLine parseReaderCommandLine(const QStringList &arguments);
