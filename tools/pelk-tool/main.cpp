// pelk-tool: the command-line companion of the reader.
#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>

namespace
{

struct Command {
    const char *name;
    const char *usage;
    int (*run)(const ToolContext &, const QStringList &);
};

const Command commands[] = {
    {"encipher", "encipher IN OUT", cmdEncipher},
    {"decipher", "decipher IN OUT", cmdDecipher},
    {"branding", "branding FILE", cmdBranding},
    {"sql", "sql DIR \"SELECT ...\"", cmdSql},
    {"search", "search DIR [--all WORDS] [--any WORDS] | [--field N=VALUE ...]", cmdSearch},
    {"encrypt-catalogue", "encrypt-catalogue PLAIN OUT", cmdEncryptCatalogue},
    {"decrypt-catalogue", "decrypt-catalogue IN OUT", cmdDecryptCatalogue},
    {"pack", "pack MANIFEST OUTDIR", cmdPack},
    {"generate-catalogue", "generate-catalogue OUT [options]", cmdGenerateCatalogue},
};

void printUsage()
{
    std::fputs("usage: pelk-tool [--conf FILE] COMMAND ARGS...\ncommands:\n", stderr);
    for (const Command &command : commands)
        std::fprintf(stderr, "  %s\n", command.usage);
}

void printError(const QString &message)
{
    std::fprintf(stderr, "pelk-tool: %s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    QString confFile = settingsFileIn(QCoreApplication::applicationDirPath());
    if (!args.isEmpty() && args.first() == QLatin1String("--conf")) {
        if (args.size() < 2) {
            printError(QStringLiteral("--conf needs a file name"));
            return 1;
        }
        confFile = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        printUsage();
        return 1;
    }

    const QString name = args.takeFirst();
    for (const Command &command : commands) {
        if (name != QLatin1String(command.name))
            continue;
        try {
            return command.run(ToolContext(confFile), args);
        } catch (const std::exception &error) {
            printError(QString::fromUtf8(error.what()));
            return 1;
        }
    }
    printError(QStringLiteral("unknown command %1").arg(name));
    printUsage();
    return 1;
}
