/*
 * Holds the key for deciphering document files and opens files with it. The key is read once, on
 * first use, from the settings file beside the executable, unless setDocumentKey stored one first.
 */
#include "viewer/DocumentLoader.h"

#include "crypto/DocumentFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <optional>

namespace
{

std::optional<DesKey> &storedDocumentKey()
{
    static std::optional<DesKey> key;
    return key;
}

const DesKey &documentKey()
{
    std::optional<DesKey> &key = storedDocumentKey();
    // Read only while nothing is stored; a later setDocumentKey replaces what was read.
    if (!key)
        key = readInstallKeys(settingsFileIn(executableDir())).documentKey;
    return *key;
}

} // namespace

void DocumentLoader::setDocumentKey(const DesKey &key)
{
    storedDocumentKey() = key;
}

SharedDocumentSource DocumentLoader::sourceFor(const QString &fileName)
{
    return openEncipheredDocument(fileName, documentKey());
}
