// TEMPORARY stand-in until the page codec lands; copies the file unchanged.
#include "DataProvider/Unit_PageCodec.h"

#include <QFile>
#include <stdexcept>

// QFile::copy will not overwrite an existing file, so any earlier output is removed first; a
// failed copy then throws.
void encryptCatalogueFile(const QString &plainFile, const QString &outFile, const QByteArray &)
{
    QFile::remove(outFile);
    if (!QFile::copy(plainFile, outFile))
        throw std::runtime_error("cannot copy the catalogue");
}

void decryptCatalogueFile(const QString &encryptedFile, const QString &outFile, const QByteArray &)
{
    // Removal comes before copying for the same reason as above.
    QFile::remove(outFile);
    if (!QFile::copy(encryptedFile, outFile))
        throw std::runtime_error("cannot copy the catalogue");
}
