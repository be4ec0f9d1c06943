#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

DesKey testDocumentKey()
{
    return {0x5c, 0x19, 0xe0, 0x7a, 0x33, 0xb4, 0xd2, 0x8f};
}

QByteArray testCataloguePassword()
{
    return QByteArrayLiteral("Qx7Lm2Tz9Wd4Kp#5");
}

QString writeTestSettings(const QString &dir)
{
    const QString path = dir + QStringLiteral("/pelk.conf");
    writeFile(path, QByteArrayLiteral("[keys]\ndocument_key=5c19e07a33b4d28f\n"
                                      "catalogue_password=\"Qx7Lm2Tz9Wd4Kp#5\"\n"));
    return path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray encipher(const QByteArray &plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    emem(reinterpret_cast<const std::uint8_t *>(plain.constData()),
         reinterpret_cast<std::uint8_t *>(out.data()), std::int32_t(plain.size()),
         testDocumentKey());
    return out;
}

ToolResult runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(PELK_TOOL_PATH), args);
    ToolResult result;
    if (!process.waitForFinished(120000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
