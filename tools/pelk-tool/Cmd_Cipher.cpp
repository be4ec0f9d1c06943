#include "Commands.h"

#include "crypto/Des.h"

namespace
{

int transformFile(const ToolContext &context, const QStringList &args, bool encipher)
{
    if (args.size() != 2)
        throw ToolError(
            QStringLiteral("usage: %1 IN OUT")
                .arg(encipher ? QStringLiteral("encipher") : QStringLiteral("decipher")));
    const DesKey key = context.keys().documentKey;
    QByteArray bytes = readWholeFile(args.at(0));
    if (bytes.size() > std::numeric_limits<std::int32_t>::max())
        throw ToolError(QStringLiteral("%1 is too large").arg(args.at(0)));
    auto *data = reinterpret_cast<std::uint8_t *>(bytes.data());
    if (encipher)
        emem(data, data, std::int32_t(bytes.size()), key);
    else
        dmem(data, data, std::int32_t(bytes.size()), key);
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
