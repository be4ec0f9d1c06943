// pelk-tool: the command-line companion of the reader.
#include "Commands.h"
#include "platform/Installation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace
{

// Usage errors end with status 2, failures of a command with 1.
constexpr int kUsageError = 2;

// One entry per command: the name that is typed, the usage and summary that help prints, the
// function that runs it, and whether its first argument names an installation.
struct Command {
    const char *name;
    const char *usage;
    const char *summary;
    int (*run)(const ToolContext &, const QStringList &);
    bool namesInstallation; // its first argument is an installation folder
};

// The order here is the order of the command list in --help.
const Command commands[] = {
    {"encipher", "encipher IN OUT", "Enciphers a whole file with the document key.", cmdEncipher,
     false},
    {"decipher", "decipher IN OUT", "Deciphers a whole file (a document, the branding file).",
     cmdDecipher, false},
    {"branding", "branding FILE", "Prints every item of a branding file, one per line.",
     cmdBranding, false},
    {"sql", "sql DIR \"SELECT ...\"",
     "Runs one statement on the catalogue DIR/data/data.dat and prints the rows.", cmdSql, true},
    {"search", "search DIR [--all WORDS] [--any WORDS] | [--field N=VALUE ...]",
     "Searches the catalogue of DIR by full text or by catalogue fields.", cmdSearch, true},
    {"clauses", "clauses DIR NUMBER",
     "Prints the clause index of the standard NUMBER: item, page, 强制 for a mandatory "
     "clause, first words.",
     cmdClauses, true},
    {"refs", "refs DIR NUMBER",
     "Prints every reference of the standard NUMBER's text: page, text as printed, the item "
     "and page it leads to (ITEM@PAGE), or for another standard's number the edition it "
     "means today (? when the catalogue holds none).",
     cmdRefs, true},
    {"cited-by", "cited-by DIR NUMBER",
     "Prints the standards whose text cites the standard NUMBER: number, page of the first "
     "citation.",
     cmdCitedBy, true},
    {"compare", "compare DIR OLDNUMBER NEWNUMBER",
     "Compares two editions clause by clause: status, old number, new number; then the "
     "summary.",
     cmdCompare, true},
    {"bookmarks", "bookmarks DIR",
     "Prints the user's bookmarks of the installation DIR as Markdown: citation, page, the "
     "clause's text and the note.",
     cmdBookmarks, true},
    {"encrypt-catalogue", "encrypt-catalogue PLAIN OUT",
     "Turns a stock SQLite file into the encrypted catalogue format.", cmdEncryptCatalogue, false},
    {"decrypt-catalogue", "decrypt-catalogue IN OUT",
     "Turns a catalogue back into a stock SQLite file.", cmdDecryptCatalogue, false},
    {"pack", "pack MANIFEST OUTDIR", "Builds an installation from PDFs and a manifest.", cmdPack,
     false},
    {"generate-catalogue", "generate-catalogue OUT [options]",
     "Writes a large synthetic encrypted catalogue.", cmdGenerateCatalogue, false},
};

const Command *findCommand(const QString &name)
{
    // The name must match exactly, letter case included; nullptr is returned when no entry
    // matches.
    for (const Command &command : commands)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

QString commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const Command &command : commands)
        text += QStringLiteral("  %1\n").arg(QLatin1String(command.usage));
    return text;
}

void print(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

int usageError(const QString &message)
{
    print(stderr, QStringLiteral("pelk-tool: %1 Try 'pelk-tool --help'.").arg(message));
    return kUsageError;
}

// The settings file when --conf names none: the one beside the executable
// (an installation's own pelk-tool), else that of the installation the
// command works on, found by the same rules as the reader's.
QString defaultConfFile(const Command &command, const QStringList &args)
{
    // A settings file beside the executable wins over any installation, even one named on the
    // command line.
    const QString beside = settingsFileIn(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(beside))
        return beside;
    // Only commands whose first argument is an installation folder pass that folder on. For the
    // other commands the search starts with no folder named.
    const QString named = command.namesInstallation ? args.value(0) : QString();
    InstallationCandidates candidates = installationCandidates(named);
    // Dropping the executable's folder keeps the search from choosing it, because the check above
    // already found no settings file there.
    candidates.executableDir.clear(); // it has no settings file
    const InstallationChoice choice = findInstallation(candidates);
    if (choice.source == InstallationSource::None)
        return beside; // reading it names the file that is missing
    // When the installation that was found lacks parts, the command fails here with a list of
    // them, before it runs.
    if (const QList<MissingPart> missing = missingInstallationParts(choice.dir); !missing.isEmpty())
        throw ToolError(describeMissingParts(choice.dir, missing));
    return settingsFileIn(choice.dir);
}

int runCommand(const Command &command, const QString &confOption, QStringList args)
{
    // --help or -h anywhere in the command's arguments prints that command's usage and summary. It
    // returns 0 without reading any settings.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        print(stdout, QStringLiteral("Usage: pelk-tool [--conf FILE] %1\n\n%2")
                          .arg(QLatin1String(command.usage), QLatin1String(command.summary)));
        return 0;
    }
    try {
        // An empty option means --conf was not given, because main has already rejected an
        // explicit empty value. defaultConfFile may throw ToolError, which the catch below
        // reports.
        const QString conf = confOption.isEmpty() ? defaultConfFile(command, args) : confOption;
        return command.run(ToolContext(conf), args);
    } catch (const std::exception &error) {
        print(stderr, QStringLiteral("pelk-tool: %1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The command-line companion of the PELK reader.\n\n") + commandList() +
        QStringLiteral("\n'pelk-tool COMMAND --help' describes one command."));
    // Options after the command are the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption conf(
        QStringLiteral("conf"),
        QStringLiteral("The settings file with the keys (default: pelk.conf beside pelk-tool, "
                       "else the installation's)."),
        QStringLiteral("file"));
    parser.addOption(conf);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."),
                                 QStringLiteral("COMMAND ARGS..."));

    // Unknown options before the command fail here with status 2, and the parser's message is
    // joined onto one line.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText().remove(QLatin1Char('\n')));
    // help-all is the extra option that addHelpOption registers. Both options print the full help,
    // command list included.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("pelk-tool %1").arg(QStringLiteral(PELK_VERSION)));
        return 0;
    }
    // An explicit --conf with an empty value is a usage error; it does not fall back to the
    // default search.
    if (parser.isSet(conf) && parser.value(conf).isEmpty())
        return usageError(QStringLiteral("--conf needs a file name."));
    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(QStringLiteral("No command given."));
    // The first positional argument is the command's name, and the rest go to the command.
    const QString name = args.takeFirst();
    const Command *command = findCommand(name);
    if (!command)
        return usageError(QStringLiteral("Unknown command '%1'.").arg(name));
    // parser.value(conf) is empty when --conf is absent, and runCommand reads that as "find the
    // default settings file".
    return runCommand(*command, parser.value(conf), args);
}
