#include "Commands.h"

#include "crypto/FileCipher.h"

namespace
{

int transformFile(const ToolContext &context, const QStringList &args, bool encipher)
{
    if (args.size() != 2)
        throw ToolError(
            QStringLiteral("usage: %1 IN OUT")
                .arg(encipher ? QStringLiteral("encipher") : QStringLiteral("decipher")));
    const DesKey key = context.keys().documentKey;
    QByteArray bytes;
    try {
        bytes = encipher ? encipherFile(args.at(0), key) : decipherFile(args.at(0), key);
    } catch (const FileCipherError &error) {
        throw ToolError(QString::fromUtf8(error.what()));
    }
    writeWholeFile(args.at(1), bytes);
    return 0;
}

} // namespace

int cmdEncipher(const ToolContext &context, const QStringList &args)
{
    return transformFile(context, args, true);
}

int cmdDecipher(const ToolContext &context, const QStringList &args)
{
    return transformFile(context, args, false);
}
