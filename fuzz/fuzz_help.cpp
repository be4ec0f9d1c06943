// The compiled help file as the help window reads it: opened, its #SYSTEM
// record, its contents file parsed, and every topic the contents name read
// and decoded. Input: the help file.
#include "FuzzSupport.h"

#include "forms/ChmArchive.h"
#include "forms/HelpContents.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace
{

// Enough topics to reach every kind of entry without letting one input of
// thousands of topics stall the run.
constexpr int kTopicsRead = 32;

void readTopics(const ChmArchive &archive)
{
    (void)archive.fileBytes(archive.defaultTopic());
    const std::optional<QByteArray> sitemap = archive.fileBytes(archive.contentsFile());
    if (!sitemap)
        return;
    int read = 0;
    for (const HelpTopic &topic : parseHelpContents(decodeHelpPage(*sitemap))) {
        if (topic.local.isEmpty())
            continue;
        if (const std::optional<QByteArray> page = archive.fileBytes(topic.local.section('#', 0, 0)))
            (void)decodeHelpPage(*page);
        if (++read == kTopicsRead)
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString file = fuzzScratchDir() + QStringLiteral("/help.chm");
    writeScratchFile(file, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        readTopics(*ChmArchive::open(file));
    } catch (const ChmError &) {
        // a refused file is a sound answer
    } catch (const std::exception &error) {
        fuzzFinding(QStringLiteral("the help code threw past ChmError: %1")
                        .arg(QString::fromUtf8(error.what())));
    }
    return 0;
}
