/*
 * Helpers shared by the fuzz targets. The install keys and the scratch directory are
 * function-local statics, so each is set up once per process on its first call and reused by every
 * input after it. fuzzFinding prints a message and aborts, which turns every failed check and
 * setup failure below into a crash the fuzzer keeps. checkShownText passes one text through
 * shownText, tabCaption and plainToolTip and checks each result.
 */
#include "FuzzSupport.h"

#include "platform/ShownText.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// True for C0 and C1 control characters and for the Unicode bidirectional marks, embeddings,
// overrides and isolates. Each UTF-16 unit is tested on its own.
bool changesTheReading(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F ||
           (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

void checkShownText(const QString &text)
{
    const QString caption = tabCaption(text);
    const QString tip = plainToolTip(text);
    // The message gives the input as hex of its UTF-8, so the finding prints whatever the text
    // holds.
    for (const QString &shown : {shownText(text), caption, tip})
        if (std::any_of(shown.begin(), shown.end(), changesTheReading))
            fuzzFinding(QStringLiteral("a control or direction character is shown: %1")
                            .arg(QString::fromLatin1(text.toUtf8().toHex())));
    if (caption.size() > 64 || tip.size() > 8000)
        fuzzFinding(QStringLiteral("a caption or tool tip of %1 characters").arg(caption.size()));
    // A '<' in a tool tip that does not begin with "<p " is taken as markup carried over from the
    // text.
    if (tip.contains(QLatin1Char('<')) && !tip.startsWith(QLatin1String("<p ")))
        fuzzFinding(QStringLiteral("markup of the text reached a tool tip"));
}

const InstallKeys &fuzzKeys()
{
    static const InstallKeys keys =
        readInstallKeys(QStringLiteral(PELK_SOURCE_DIR "/data/pelk.conf"));
    return keys;
}

QString fuzzScratchDir()
{
    // Removed when the static is destroyed at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelk-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzzFinding(QStringLiteral("cannot create a scratch directory"));
    return dir.path();
}

void writeScratchFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFinding(QStringLiteral("cannot write %1").arg(path));
}

void fuzzFinding(const QString &message)
{
    std::fprintf(stderr, "FINDING: %s\n", message.toLocal8Bit().constData());
    // abort rather than exit, so the fuzzer records the input as a crash.
    std::abort();
}
