// The branding file as the reader reads it at start-up: read, deciphered,
// cut into items and decoded from GBK, and its texts made ready to show.
// Input: the stored (enciphered) file.
#include "FuzzSupport.h"

#include "catalogue/Branding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString file = fuzzScratchDir() + QStringLiteral("/fibr.dll");
    writeScratchFile(file, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        const QStringList items = readBrandingFile(file, fuzzKeys().documentKey);
        const BrandingTexts texts = brandingTexts(items);
        // Every text must survive the way back to the file's encoding, and
        // read as stored where the reader shows it.
        for (const QString &text :
             {texts.title, texts.appVersion, texts.dataVersion, texts.linkText, texts.linkUrl}) {
            (void)text.toUtf8();
            checkShownText(text);
        }
    } catch (const BrandingError &) {
        // a refused file is a sound answer
    }
    return 0;
}
