#include "Commands.h"

#include "storage/PageCodec.h"

#include <stdexcept>

namespace
{

using Conversion = void (*)(const QString &, const QString &, const QByteArray &);

int convert(const ToolContext &context, const QStringList &args, const char *usage,
            Conversion conversion)
{
    if (args.size() != 2)
        throw ToolError(QStringLiteral("usage: %1").arg(QLatin1String(usage)));
    const QByteArray password = context.keys().cataloguePassword;
    try {
        conversion(args.at(0), args.at(1), password);
    } catch (const std::runtime_error &error) {
        throw ToolError(QString::fromUtf8(error.what()));
    }
    return 0;
}

} // namespace

// encrypt-catalogue PLAIN OUT: a stock SQLite file into the catalogue format.
int cmdEncryptCatalogue(const ToolContext &context, const QStringList &args)
{
    return convert(context, args, "encrypt-catalogue PLAIN OUT", encryptCatalogueFile);
}

// decrypt-catalogue IN OUT: a catalogue back into a stock SQLite file.
int cmdDecryptCatalogue(const ToolContext &context, const QStringList &args)
{
    return convert(context, args, "decrypt-catalogue IN OUT", decryptCatalogueFile);
}
