/*
 * Turns the reader's arguments into one ReaderCommandLine. Qt's parser knows help, version,
 * --installation and one optional positional folder. A parse failure, help, version or a conflict
 * over the folder picks the action, in that order; otherwise the action stays Run with the folder
 * given, possibly empty.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

namespace
{

// Usage errors end with status 2, as Unix tools do.
constexpr int kUsageError = 2;

} // namespace

ReaderCommandLine parseReaderCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads a catalogue of Chinese construction standards."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption installation(QStringLiteral("installation"),
                                          QStringLiteral("Open the installation in <folder>."),
                                          QStringLiteral("folder"));
    parser.addOption(installation);
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The installation folder to open."),
                                 QStringLiteral("[folder]"));

    ReaderCommandLine result;
    // Every usage error has the same shape: the program name, the message, a pointer to --help,
    // and status 2, e.g. "pelk: One installation folder at most. Try 'pelk --help'."
    auto error = [&result](const QString &message) {
        result.action = ReaderCommandLine::Action::Error;
        result.text = QStringLiteral("pelk: %1 Try 'pelk --help'.").arg(message);
        result.exitCode = kUsageError;
        return result;
    };
    if (!parser.parse(arguments))
        return error(parser.errorText().remove(QLatin1Char('\n')));
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = ReaderCommandLine::Action::Help;
        // Read before the application object exists, Qt does not know the
        // program's name yet.
        result.text =
            parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("pelk"));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ReaderCommandLine::Action::Version;
        result.text = QStringLiteral("pelk %1").arg(QStringLiteral(PELK_VERSION));
        return result;
    }
    const QStringList folders = parser.positionalArguments();
    // The folder given both as option and as argument, or two folders, is refused rather than one
    // being picked.
    if (folders.size() > 1 || (folders.size() == 1 && parser.isSet(installation)))
        return error(QStringLiteral("One installation folder at most."));
    // folders.value(0) is empty when no folder was named, which Run reads as none.
    result.installation =
        parser.isSet(installation) ? parser.value(installation) : folders.value(0);
    if (parser.isSet(installation) && result.installation.isEmpty())
        return error(QStringLiteral("--installation needs a folder."));
    return result;
}
