#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

const InstallKeys &fuzzKeys()
{
    static const InstallKeys keys =
        readInstallKeys(QStringLiteral(PELK_SOURCE_DIR "/data/pelk.conf"));
    return keys;
}

QString fuzzScratchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelk-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzzFinding(QStringLiteral("cannot create a scratch directory"));
    return dir.path();
}

void writeScratchFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFinding(QStringLiteral("cannot write %1").arg(path));
}

void fuzzFinding(const QString &message)
{
    std::fprintf(stderr, "FINDING: %s\n", message.toLocal8Bit().constData());
    std::abort();
}
